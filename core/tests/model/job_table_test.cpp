/*
 * Exercises the job table's C-style entry points through slot numbers, mostly those a JobKeeper
 * holds: creating and deleting slots, inserting, updating, removing and marking records, and
 * reading them back. Most calls report through an error int passed by pointer, so the tests set
 * that int before a call and check it after. Several tests fill thousands of records so the work
 * crosses the chunks the records are kept in. The index tests check that out-of-range positions
 * and empty slots leave the job unchanged.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "model/job_table.h"
#include "test_support.h"

namespace linvale {
namespace {

using test::JobKeeper;

TEST(JobTable, SlotLifecycleCodes) {
    int err = 99;
    DeleteTheJob(1, &err);  // whatever an earlier test left
    CreateJob(4, &err);
    EXPECT_EQ(err, -1) << "job number above 3";
    CreateJob(1, &err);
    EXPECT_EQ(err, 0);
    CreateJob(1, &err);
    EXPECT_EQ(err, -2) << "busy slot";
    DeleteTheJob(1, &err);
    EXPECT_EQ(err, 0);
    DeleteTheJob(1, &err);
    EXPECT_EQ(err, -3) << "empty slot";
    DeleteTheJob(7, &err);
    EXPECT_EQ(err, -3) << "number out of range";
    CreateJob(1, &err);
    EXPECT_EQ(err, 0) << "a deleted slot can be created again";
    // Leaves slot 1 empty again for the tests that follow.
    DeleteTheJob(1, &err);
}

TEST(JobTable, BusySlotKeepsItsRecords) {
    // JobKeeper(2) holds slot 2; the failed CreateJob on that busy slot must not clear the record
    // already inserted there.
    JobKeeper job(2);
    const SurveyRecord rec = freshRecord(LV_SC_SS);
    int err = 0;
    InsertRecIntoCont(&rec, job.slot(), 0, &err);
    CreateJob(job.slot(), &err);
    EXPECT_EQ(err, -2);
    EXPECT_EQ(job.size(), 1);
}

// Fills the text fields with long strings and every double with a distinct value, so a field
// dropped, swapped or cut while copying shows up in the byte comparison.
SurveyRecord fullRecord() {
    SurveyRecord r = freshRecord(LV_SC_CP);
    std::strcpy(r.PtNum, "ABCDEFGHIJKLMNOP");  // 16 characters
    std::strcpy(r.PtNumId, "ID0123456789");
    std::strcpy(r.OrigPtNum, "DESIGN-POINT-016");
    r.HA = 1.0;
    r.VA = 2.0;
    r.SD = 3.0;
    r.Northing = 4.0;
    r.Easting = 5.0;
    r.Elev = 6.0;
    r.HI = 7.0;
    r.HT = 8.0;
    std::strcpy(r.BSN, "BACKSIGHT-000016");
    std::strcpy(r.BSNID, "BSID-0000000015");
    r.Razim = 9.0;
    r.TrueAz = 10.0;
    std::strcpy(r.Code, "CODE-OF-EXACTLY-33-CHARACTERS-XYZ");
    std::strcpy(r.Notes, "a note");
    r.Status = LV_STATUS_INCOMPLETE;
    std::strcpy(r.Time, "12:34:56");
    return r;
}

TEST(JobTable, RecordsAreCopiedInAndOutWithEveryField) {
    JobKeeper job;
    const SurveyRecord first = freshRecord(LV_SC_CO);
    const SurveyRecord full = fullRecord();
    ASSERT_EQ(std::strlen(full.Code), 33u);
    int err = -1;
    InsertRecIntoCont(&first, job.slot(), 0, &err);
    ASSERT_EQ(err, 0);
    InsertRecIntoCont(&full, job.slot(), 1, &err);  // position equal to the count appends
    ASSERT_EQ(err, 0);
    const SurveyRecord back = job.at(1);
    // memcmp compares every byte of the struct, so the copy in and out must keep the bytes past
    // each text's terminator as well as the visible text.
    EXPECT_EQ(std::memcmp(&back, &full, sizeof full), 0);

    // A fresh record: every double empty, texts empty, Status 0.
    const SurveyRecord fresh = job.at(0);
    for (double v : {fresh.HA, fresh.VA, fresh.SD, fresh.Northing, fresh.Easting, fresh.Elev,
                     fresh.HI, fresh.HT, fresh.Razim, fresh.TrueAz}) {
        EXPECT_EQ(v, -999999.0);
    }
    EXPECT_STREQ(fresh.PtNum, "");
    EXPECT_STREQ(fresh.Notes, "");
    EXPECT_EQ(fresh.Status, 0);
}

TEST(JobTable, InsertShiftsOnlyTheRecordsBehind) {
    JobKeeper job;
    int err = 0;
    for (const char* name : {"1", "2", "3"}) {
        SurveyRecord r = freshRecord(LV_SC_MP);
        std::strcpy(r.PtNum, name);
        // Appending at job.size() each time builds records "1", "2", "3" in order.
        InsertRecIntoCont(&r, job.slot(), job.size(), &err);
    }
    SurveyRecord inserted = freshRecord(LV_SC_MP);
    std::strcpy(inserted.PtNum, "NEW");
    InsertRecIntoCont(&inserted, job.slot(), 1, &err);
    ASSERT_EQ(job.size(), 4);
    EXPECT_STREQ(job.at(0).PtNum, "1");
    EXPECT_STREQ(job.at(1).PtNum, "NEW");
    EXPECT_STREQ(job.at(2).PtNum, "2");
    EXPECT_STREQ(job.at(3).PtNum, "3");

    inserted.Elev = 12.5;
    // After the insert, position 3 holds "3"; the update writes the whole of inserted over it, so
    // it then reads "NEW" with Elev 12.5, showing the update replaces the record rather than one
    // field.
    UpdateRecordInCont(&inserted, job.slot(), 3, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(job.at(3).Elev, 12.5);
    EXPECT_STREQ(job.at(3).PtNum, "NEW");
}

// The undo of an insertion: removing at the position of an insert gives
// back the job as it was, across the chunks the records are kept in.
TEST(JobTable, RemoveTakesAnInsertBack) {
    JobKeeper job;
    int err = 0;
    constexpr int kRecords = 6000;  // more than one chunk
    for (int i = 0; i < kRecords; ++i) {
        SurveyRecord r = freshRecord(LV_SC_SS);
        std::snprintf(r.PtNum, sizeof r.PtNum, "%d", i);
        InsertRecIntoCont(&r, job.slot(), i, &err);
    }
    SurveyRecord inserted = fullRecord();
    // Positions 0, 2500 and kRecords test an insert at the front, one inside the chunks and an
    // append at the end.
    for (const int at : {0, 2500, kRecords}) {
        SCOPED_TRACE(at);
        InsertRecIntoCont(&inserted, job.slot(), at, &err);
        ASSERT_EQ(err, 0);
        ASSERT_STREQ(job.at(at).PtNum, inserted.PtNum);
        RemoveRecFromCont(job.slot(), at, &err);
        ASSERT_EQ(err, 0);
        ASSERT_EQ(job.size(), kRecords);
        // Checks the first record, the neighbours on each side of the insert position and the
        // last; the conditionals fall back to 0 where a neighbour is missing, e.g. at 0 the list
        // is {0, 0, 0, 5999} and at kRecords it is {0, 5999, 0, 5999}.
        for (const int i : {0, at > 0 ? at - 1 : 0, at < kRecords ? at : 0, kRecords - 1}) {
            EXPECT_EQ(std::string(job.at(i).PtNum), std::to_string(i));
        }
    }
    // The job again holds exactly kRecords records, so kRecords is one past the end and is refused
    // like -1; slot 3 holds no job.
    RemoveRecFromCont(job.slot(), kRecords, &err);
    EXPECT_EQ(err, LV_ERR_INDEX);
    RemoveRecFromCont(job.slot(), -1, &err);
    EXPECT_EQ(err, LV_ERR_INDEX);
    RemoveRecFromCont(3, 0, &err);
    EXPECT_EQ(err, LV_ERR_NO_JOB);
    EXPECT_EQ(job.size(), kRecords);
}

TEST(JobTable, MarkEntryActions) {
    struct Case {
        int before;
        int action;
        int after;
    };
    // Action 1 marks a record deleted and action 2 active, whatever the status before, including
    // invalid; actions 0 and 3 leave the status as it was.
    const Case cases[] = {
        {LV_STATUS_ACTIVE, 1, LV_STATUS_DELETED},  {LV_STATUS_DELETED, 2, LV_STATUS_ACTIVE},
        {LV_STATUS_ACTIVE, 0, LV_STATUS_ACTIVE},   {LV_STATUS_DELETED, 3, LV_STATUS_DELETED},
        {LV_STATUS_INVALID, 1, LV_STATUS_DELETED}, {LV_STATUS_INVALID, 2, LV_STATUS_ACTIVE},
    };
    JobKeeper job;
    SurveyRecord r = freshRecord(LV_SC_SS);
    int err = 0;
    InsertRecIntoCont(&r, job.slot(), 0, &err);
    for (const Case& c : cases) {
        // The status is set through an update before each mark, so each case starts from its own
        // status rather than the previous case's result.
        r.Status = c.before;
        UpdateRecordInCont(&r, job.slot(), 0, &err);
        MarkEntry(job.slot(), 0, c.action, &err);
        EXPECT_EQ(err, 0);
        EXPECT_EQ(job.at(0).Status, c.after) << "status " << c.before << " action " << c.action;
    }
}

// Regression: a record index beyond the job wrote outside it
// (ReParseSingleRecord(0, &s, "CO,x", 100000000)). Every entry point that
// takes a record index answers with a code and changes nothing.
TEST(JobTable, IndexesOutsideTheJobAreRefused) {
    JobKeeper job;
    SurveyRecord r = freshRecord(LV_SC_MP);
    std::strcpy(r.PtNum, "1");
    r.Northing = r.Easting = r.Elev = 1.0;
    int err = 0;
    InsertRecIntoCont(&r, job.slot(), 0, &err);
    ASSERT_EQ(err, 0);
    const JobSettings settings = test::metreDegrees();
    const auto line = test::slots({"CO,x"});
    // For a one-record job, 1 equals the count and would be a legal append for an insert, so the
    // insert uses 2 there; for the other calls 1 is already outside the job.
    for (const int index : {-1, 1, 2, 100000000, -100000000}) {
        SCOPED_TRACE(index);
        err = 0;
        InsertRecIntoCont(&r, job.slot(), index == 1 ? 2 : index, &err);
        EXPECT_EQ(err, LV_ERR_INDEX) << "insert";
        if (index > 0) {  // a negative index makes the readers append
            err = 0;
            EXPECT_EQ(QuarnRawToInt(line[0].text, 1, job.slot(), &err, &settings, &settings, index),
                      0);
            EXPECT_EQ(err, LV_ERR_INDEX) << "QuarnRawToInt";
            err = 0;
            EXPECT_EQ(VXCToInt(line[0].text, 1, 1, job.slot(), &err, &settings, index), 0);
            EXPECT_EQ(err, LV_ERR_INDEX) << "VXCToInt";
        }
        EXPECT_EQ(ReParseSingleRecord(job.slot(), &settings, "CO,x", index), 0);
        err = 0;
        UpdateRecordInCont(&r, job.slot(), index, &err);
        EXPECT_EQ(err, LV_ERR_INDEX) << "update";
        err = 0;
        MarkEntry(job.slot(), index, 1, &err);
        EXPECT_EQ(err, LV_ERR_INDEX) << "mark";
        SurveyRecord out = freshRecord(LV_SC_CC);
        // GetDataFromCont reports no error, so a refused index shows only as out keeping the
        // LV_SC_CC it was filled with.
        GetDataFromCont(job.slot(), index, &out);
        EXPECT_EQ(out.SC, LV_SC_CC) << "nothing read";
        char text[256] = "unchanged";
        int status = 0;
        GetRC1UploadString(job.slot(), index, text, &status);
        EXPECT_EQ(status, LV_UP_NO_LINE);
        // text starts as "unchanged", so after both upload calls it must have been cleared to an
        // empty string.
        GetUploadString(job.slot(), index, text, 0, &status, 10);
        EXPECT_EQ(status, LV_UP_NO_LINE);
        EXPECT_STREQ(text, "");
    }
    ASSERT_EQ(job.size(), 1) << "nothing inserted or appended";
    EXPECT_EQ(job.at(0).SC, LV_SC_MP);
    EXPECT_EQ(job.at(0).Status, LV_STATUS_ACTIVE);
    // Within the job the same calls work.
    EXPECT_EQ(ReParseSingleRecord(job.slot(), &settings, "CO,fixed", 0), 1);
    EXPECT_STREQ(job.at(0).Notes, "fixed");
    // An empty slot is no job.
    EXPECT_EQ(ReParseSingleRecord(3, &settings, "CO,x", 0), 0);
    InsertRecIntoCont(&r, 3, 0, &err);
    EXPECT_EQ(err, LV_ERR_NO_JOB);
}

// The kinds of a range of records are those of the records GetDataFromCont
// copies, across the boundary of the job's storage chunks, cut at the end
// of the job, nothing outside it, and any array may be left out.
TEST(JobTable, RecordKindsDescribeTheRecordsOfARange) {
    JobKeeper job;
    constexpr int kRecords = 12000;  // more than one chunk of records
    const int types[] = {LV_SC_SS, LV_SC_ST, LV_SC_CO, LV_SC_MP, LV_SC_INVALID};
    int err = 0;
    for (int i = 0; i < kRecords; ++i) {
        SurveyRecord r = freshRecord(types[i % 5]);
        // The moduli 3, 2, 7, 11 and 5 vary status, each coordinate's presence and the record type
        // independently; Easting -1.0 and Elev 0.0 are real values and must still set their flags.
        r.Status = i % 3 == 0 ? LV_STATUS_DELETED : LV_STATUS_ACTIVE;
        if (i % 2 == 0) {
            r.Northing = i;
        }
        if (i % 7 == 0) {
            r.Easting = -1.0;
        }
        if (i % 11 == 0) {
            r.Elev = 0.0;
        }
        InsertRecIntoCont(&r, job.slot(), i, &err);
        ASSERT_EQ(err, 0);
    }
    // Sized 10 past the job and filled with -1, so a write beyond the returned count is visible.
    std::vector<int> sc(kRecords + 10, -1);
    std::vector<int> status(kRecords + 10, -1);
    std::vector<int> flags(kRecords + 10, -1);
    // Asking for kRecords records from 5000 runs past the end; the count is cut to the 7000 that
    // exist.
    EXPECT_EQ(
        LinvaleDll_RecordKinds(job.slot(), 5000, kRecords, sc.data(), status.data(), flags.data()),
        kRecords - 5000);
    for (int i = 5000; i < kRecords; ++i) {
        SurveyRecord r;
        GetDataFromCont(job.slot(), i, &r);
        const int k = i - 5000;
        ASSERT_EQ(sc[k], r.SC) << i;
        ASSERT_EQ(status[k], r.Status) << i;
        ASSERT_EQ(flags[k], (r.Northing != LV_NO_VALUE ? LV_KIND_NORTHING : 0) |
                                (r.Easting != LV_NO_VALUE ? LV_KIND_EASTING : 0) |
                                (r.Elev != LV_NO_VALUE ? LV_KIND_ELEV : 0))
            << i;
    }
    EXPECT_EQ(sc[kRecords - 5000], -1) << "nothing written behind the job's records";
    // Only the status array is passed; 3 % 3 == 0 makes record 3 deleted while record 4 is active.
    EXPECT_EQ(LinvaleDll_RecordKinds(job.slot(), 3, 2, nullptr, status.data(), nullptr), 2);
    EXPECT_EQ(status[0], LV_STATUS_DELETED);
    EXPECT_EQ(status[1], LV_STATUS_ACTIVE);
    // A first index at the end, a negative first index, and a zero or negative count each yield 0.
    for (const auto& [first, count] : {std::pair{kRecords, 1}, {-1, 5}, {0, 0}, {0, -3}}) {
        EXPECT_EQ(LinvaleDll_RecordKinds(job.slot(), first, count, sc.data(), nullptr, nullptr), 0)
            << first << " " << count;
    }
    EXPECT_EQ(LinvaleDll_RecordKinds(3, 0, 1, sc.data(), nullptr, nullptr), 0) << "an empty slot";
}

// A fresh SS record has no coordinates, but an Elev of 0.0 counts as present; fresh ST and MP
// records count without any coordinate set.
TEST(JobTable, HasCoordinatesOnlyAsksMeasurements) {
    SurveyRecord ss = freshRecord(LV_SC_SS);
    EXPECT_FALSE(hasCoordinates(ss));
    ss.Elev = 0.0;
    EXPECT_TRUE(hasCoordinates(ss));
    EXPECT_TRUE(hasCoordinates(freshRecord(LV_SC_ST)));
    EXPECT_TRUE(hasCoordinates(freshRecord(LV_SC_MP)));
}

}  // namespace
}  // namespace linvale
