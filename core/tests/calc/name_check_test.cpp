/*
 * Tests the point-name check in three forms: a single name against numeric-only and length
 * criteria, the stored criteria used when exporting, and a whole job scanned into result words.
 * Each finding is a set of flag bits. For a job, each word is the record index OR'd with that
 * record's flags, in an array the caller frees with FreePointNameCheckResult. A name that is too
 * long is judged by its last maxLength characters, so cutting it can itself make a good name bad.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "calc/name_check.h"
#include "model/job_table.h"
#include "test_support.h"

namespace linvale {
namespace {

TEST(PointNameCheck, SingleNames) {
    struct Case {
        const char* name;
        int numericOnly;
        int maxLength;
        std::uint32_t bits;
    };
    // Numeric names must fall in 1 to 4294967295 after cutting, so 4294967296, a 23-digit name, 0
    // and the empty name all fail. With numeric-only off, only the length counts.
    const Case cases[] = {
        {"12345678901", 1, 9, kNameTooLong},  // cut to 345678901, a good number
        {"A12", 1, 9, kNameNotNumeric},
        {"1 2", 1, 9, kNameNotNumeric},
        {"0", 1, 9, kNameOutOfRange},
        {"", 1, 9, kNameOutOfRange},
        {"4294967295", 1, 10, 0},
        {"4294967296", 1, 10, kNameOutOfRange},
        {"99999999999999999999999", 1, 30, kNameOutOfRange},     // more than 64 bits
        {"10000000000", 1, 10, kNameOutOfRange | kNameTooLong},  // cut to 0000000000
        {"101", 1, 9, 0},
        {"TREE-17", 0, 9, 0},
        {"A-LONG-POINT-NAME", 0, 9, kNameTooLong},
    };
    for (const Case& c : cases) {
        // Both entry points must agree. One takes a bool, the other takes an int and returns a
        // type that is cast here for the comparison.
        EXPECT_EQ(checkPointName(c.name, c.numericOnly != 0, c.maxLength), c.bits) << c.name;
        EXPECT_EQ(static_cast<std::uint32_t>(
                      CheckPointNameCompatibility(c.name, c.numericOnly, c.maxLength)),
                  c.bits)
            << c.name;
    }
}

TEST(PointNameCheck, ExportCheckUsesTheStoredCriteria) {
    SetPointNameCheckCriteria(1, 4);
    std::string name = "123456";
    // The name is cut in place before it is judged, so true here means the cut form passes.
    EXPECT_TRUE(exportNameUsable(name));
    EXPECT_EQ(name, "3456") << "a long name is cut to its last characters";
    // 0000 fits the length but is zero, outside the numeric range.
    name = "0000";
    EXPECT_FALSE(exportNameUsable(name));
    name = "T1";
    // T1 fails only because numeric-only is stored; once the next call switches it off, the same
    // name passes.
    EXPECT_FALSE(exportNameUsable(name));
    SetPointNameCheckCriteria(0, 16);
    EXPECT_TRUE(exportNameUsable(name));
    // Stores numeric-only with 9 characters again, so the relaxed criteria are not left behind.
    SetPointNameCheckCriteria(1, 9);
}

TEST(PointNameCheck, JobResultWords) {
    test::JobKeeper job;
    // Appends one record at the end of the job and returns its index, which becomes the low part
    // of any result word for it.
    auto add = [&](int sc, const char* name, const char* backsight = "", int status = 0) {
        SurveyRecord r = freshRecord(sc);
        std::strcpy(r.PtNum, name);
        std::strcpy(r.BSN, backsight);
        r.Status = status;
        int err = 0;
        InsertRecIntoCont(&r, job.slot(), job.size(), &err);
        return job.size() - 1;
    };
    add(LV_SC_MP, "1");
    const int station = add(LV_SC_ST, "1", "BS");  // backsight not numeric
    add(LV_SC_SS, "X1");                           // no coordinates: not checked
    // Built by hand because it alone gets an elevation, which makes it count as having
    // coordinates, unlike X1.
    SurveyRecord shot = freshRecord(LV_SC_SS);
    std::strcpy(shot.PtNum, "X2");
    shot.Elev = 1.0;
    int err = 0;
    InsertRecIntoCont(&shot, job.slot(), job.size(), &err);
    const int measured = job.size() - 1;
    add(LV_SC_UC, "ABC", "", LV_STATUS_DELETED);  // deleted: not checked
    const int longName = add(LV_SC_CC, "12345678901");
    add(LV_SC_CO, "NOTE");

    uint32_t* words = nullptr;
    // A null selection checks every record. Only the station, the shot with an elevation and the
    // long name fail, and their words come in record order.
    const int count = CheckJobPointNameCompatibility(job.slot(), 1, 9, nullptr, &words);
    ASSERT_EQ(count, 3);
    ASSERT_NE(words, nullptr);
    // A station's bad backsight name is marked with kNameBacksight besides the reason.
    EXPECT_EQ(words[0], static_cast<uint32_t>(station) | kNameBacksight | kNameNotNumeric);
    EXPECT_EQ(words[1], static_cast<uint32_t>(measured) | kNameNotNumeric);
    EXPECT_EQ(words[2], static_cast<uint32_t>(longName) | kNameTooLong);
    FreePointNameCheckResult(words);

    // Nonzero entries pick records, so picking only the long name leaves a single finding.
    std::vector<int> selection(static_cast<std::size_t>(job.size()), 0);
    selection[static_cast<std::size_t>(longName)] = 1;
    EXPECT_EQ(CheckJobPointNameCompatibility(job.slot(), 1, 9, selection.data(), &words), 1);
    FreePointNameCheckResult(words);
    // With no findings the call returns 0 and sets the pointer to null, although it still held the
    // freed array from the call before.
    EXPECT_EQ(CheckJobPointNameCompatibility(job.slot(), 0, 16, nullptr, &words), 0);
    EXPECT_EQ(words, nullptr);
}

// A large job is checked in two halves at once: the findings of both, and
// those at the seam, come in record order.
TEST(PointNameCheck, LargeJobFindingsInOrder) {
    constexpr int kCount = 40000;
    test::JobKeeper job;
    std::vector<uint32_t> expected;
    for (int i = 0; i < kCount; ++i) {
        SurveyRecord r = freshRecord(LV_SC_MP);
        // Index 0 is a multiple of 997, and 19999 and 20000 sit on either side of kCount / 2.
        const bool bad = i % 997 == 0 || i == kCount / 2 - 1 || i == kCount / 2;
        std::strcpy(r.PtNum, bad ? "X" : "12");
        int err = 0;
        InsertRecIntoCont(&r, job.slot(), i, &err);
        if (bad) {
            expected.push_back(static_cast<uint32_t>(i) | kNameNotNumeric);
        }
    }
    uint32_t* words = nullptr;
    const int count = CheckJobPointNameCompatibility(job.slot(), 1, 9, nullptr, &words);
    ASSERT_EQ(count, static_cast<int>(expected.size()));
    EXPECT_EQ(std::vector<uint32_t>(words, words + count), expected);
    FreePointNameCheckResult(words);
}

}  // namespace
}  // namespace linvale
