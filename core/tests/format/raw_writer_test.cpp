/*
 * Tests the writing side of the Quarn RAW format. headerText turns job settings into the comment
 * block at the head of a file, and appendRecordLine turns one SurveyRecord into a CRLF-ended line
 * or into nothing. LinvaleDll_RecordLine gives the same line to C callers in their own buffer, and
 * ExportQuarnRaw writes the header followed by the selected records of a job table. Records are
 * built with freshRecord plus a few set fields and placed in the table with InsertRecIntoCont
 * through JobKeeper. The export tests check error codes, that a failed save keeps the old file and
 * leaves no stray file, and that a later save succeeds.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "format/raw_writer.h"
#include "model/job_table.h"
#include "test_support.h"

namespace linvale::raw {
namespace {

using test::JobKeeper;
using test::metreDegrees;
using test::TempDir;

// Writes one record into an empty string, so the result is exactly that record's line, CRLF
// included, or empty when no line is written.
std::string lineOf(const SurveyRecord& record, const JobSettings& settings = metreDegrees()) {
    std::string out;
    appendRecordLine(out, record, settings);
    return out;
}

// A side shot with angles packed as degrees, minutes and seconds. Most record tests start from it
// and change the record type.
SurveyRecord sideShot() {
    SurveyRecord r = freshRecord(LV_SC_SS);
    std::strcpy(r.PtNum, "101");
    r.HT = 1.5;
    r.SD = 25.0;
    r.HA = 90.30150;
    r.VA = 89.59580;
    std::strcpy(r.Code, "TOPO");
    return r;
}

TEST(RawWriter, HeaderOfAMetreDegreeJob) {
    // The metre/degree job's full header: a title line and eleven settings lines, twelve in all,
    // each ended by CRLF. The scale factor has eight decimals and the coefficient four.
    EXPECT_EQ(headerText(metreDegrees()),
              "CO,Quarn RAW data format V2.00\r\n"
              "CO,Dist Units: Metres\r\n"
              "CO,Angle Units: Degrees\r\n"
              "CO,Zero azimuth: North\r\n"
              "CO,Zero VA: Zenith\r\n"
              "CO,Coord Order: NEZ\r\n"
              "CO,HA Raw data: Azimuth\r\n"
              "CO,Sea Level Adjustment: Off\r\n"
              "CO,Scale Adjustment: Off\r\n"
              "CO,Scale Factor: 1.00000000\r\n"
              "CO,C & R Adjustment: On\r\n"
              "CO,C & R Coefficient: 0.1320\r\n");
    JobSettings s = metreDegrees();
    s.dist_unit = 'F';
    s.angle_unit = 'L';
    s.zero_azimuth = 1;
    s.zero_va = 2;
    s.coord_order = 1;
    s.ha_raw_data = 1;
    const std::string h = headerText(s);
    // Each changed setting must appear as its own line: 'L' is written as "Mils 6000", zero VA 2
    // as "Horizon" and coordinate order 1 as "ENZ".
    for (const char* line : {"CO,Dist Units: Feet\r\n", "CO,Angle Units: Mils 6000\r\n",
                             "CO,Zero azimuth: South\r\n", "CO,Zero VA: Horizon\r\n",
                             "CO,Coord Order: ENZ\r\n", "CO,HA Raw data: HA zero to BS\r\n"}) {
        EXPECT_NE(h.find(line), std::string::npos) << line;
    }
}

TEST(RawWriter, RecordLines) {
    JobSettings gons = metreDegrees();
    gons.angle_unit = 'G';
    JobSettings enz = metreDegrees();
    enz.coord_order = 1;

    // Distances get four decimals and degree angles five. With gons the angles drop to four
    // decimals, so 90.30150 becomes 90.3015.
    EXPECT_EQ(lineOf(sideShot()), "SS,101,1.5000,25.0000,90.30150,89.59580,,TOPO\r\n");
    EXPECT_EQ(lineOf(sideShot(), gons), "SS,101,1.5000,25.0000,90.3015,89.5958,,TOPO\r\n");

    SurveyRecord cp = sideShot();
    cp.SC = LV_SC_CP;
    cp.Status = LV_STATUS_DELETED;
    std::strcpy(cp.PtNumId, "A1");
    std::strcpy(cp.Time, "10:16:40");
    // A deleted record is marked by a leading '*'. A CP line carries the point id after the point
    // number, and the time before the code.
    EXPECT_EQ(lineOf(cp), "*CP,101,A1,1.5000,25.0000,90.30150,89.59580,10:16:40,TOPO\r\n");

    SurveyRecord so = sideShot();
    so.SC = LV_SC_SO;
    std::strcpy(so.OrigPtNum, "D7");
    // An SO line carries the original point number in the place where CP has its id.
    EXPECT_EQ(lineOf(so), "SO,101,D7,1.5000,25.0000,90.30150,89.59580,,TOPO\r\n");

    SurveyRecord f2 = sideShot();
    f2.SC = LV_SC_F2;
    std::strcpy(f2.Time, "10:22:30");
    // An F2 line ends at its time and has no code field.
    EXPECT_EQ(lineOf(f2), "F2,101,1.5000,25.0000,90.30150,89.59580,10:22:30\r\n");

    SurveyRecord st = freshRecord(LV_SC_ST);
    std::strcpy(st.PtNum, "1");
    std::strcpy(st.BSN, "2");
    st.HI = 1.54;
    st.TrueAz = 45.3;
    st.Razim = 0.0;
    // The empty fields are the unset point and backsight ids. HI keeps four decimals and both
    // azimuths five.
    EXPECT_EQ(lineOf(st), "ST,1,,2,,1.5400,45.30000,0.00000\r\n");

    SurveyRecord mp = freshRecord(LV_SC_MP);
    std::strcpy(mp.PtNum, "9");
    mp.Northing = 1050.0;
    mp.Easting = 1020.0;
    std::strcpy(mp.Code, "CTRL");
    // The elevation that freshRecord leaves unset is written as -999999.0000. Coordinate order 1
    // swaps the first two values to easting, then northing.
    EXPECT_EQ(lineOf(mp), "MP,9,,1050.0000,1020.0000,-999999.0000,CTRL\r\n");
    EXPECT_EQ(lineOf(mp, enz), "MP,9,,1020.0000,1050.0000,-999999.0000,CTRL\r\n");

    SurveyRecord co = freshRecord(LV_SC_CO);
    std::strcpy(co.Notes, "a note");
    EXPECT_EQ(lineOf(co), "CO,a note\r\n");
}

// Covers the pairs of record type and status that yield a line and those that yield nothing. An
// invalid record becomes the comment "Invalid Record: " plus its text, starred when deleted.
// Incomplete statuses, a comment flagged invalid and the unknown type 14 write nothing.
TEST(RawWriter, StatusesThatLeaveALine) {
    SurveyRecord invalid = freshRecord(LV_SC_INVALID);
    std::strcpy(invalid.Notes, "XX,1");
    struct Case {
        int sc;
        int status;
        const char* line;  // null: no line at all
    };
    const Case cases[] = {
        {LV_SC_INVALID, LV_STATUS_INVALID, "CO,Invalid Record: XX,1\r\n"},
        {LV_SC_INVALID, LV_STATUS_DELETED, "*CO,Invalid Record: XX,1\r\n"},
        {LV_SC_INVALID, LV_STATUS_ACTIVE, "CO,Invalid Record: XX,1\r\n"},
        {LV_SC_INVALID, LV_STATUS_INCOMPLETE, nullptr},
        {LV_SC_CO, LV_STATUS_INVALID, nullptr},
        {LV_SC_CO, LV_STATUS_INCOMPLETE, nullptr},
        {LV_SC_CO, LV_STATUS_DELETED_INCOMPLETE, nullptr},
        {LV_SC_CO, LV_STATUS_DELETED, "*CO,XX,1\r\n"},
        {14, LV_STATUS_ACTIVE, nullptr},
    };
    for (const Case& c : cases) {
        SurveyRecord r = invalid;
        r.SC = c.sc;
        r.Status = c.status;
        std::string out;
        const bool written = appendRecordLine(out, r, metreDegrees());
        EXPECT_EQ(written, c.line != nullptr) << c.sc << "/" << c.status;
        EXPECT_EQ(out, c.line != nullptr ? c.line : "") << c.sc << "/" << c.status;
        // The same line through the C API, without its line end.
        const JobSettings settings = metreDegrees();
        // Pre-filled with "x", so a record with no line must still leave an empty, terminated
        // string. The expected length leaves out the two bytes of CRLF.
        char line[256] = "x";
        const std::string expected = out.empty() ? "" : out.substr(0, out.size() - 2);
        EXPECT_EQ(LinvaleDll_RecordLine(&r, &settings, line, sizeof line),
                  static_cast<int>(expected.size()));
        EXPECT_EQ(std::string(line), expected);
    }
    // A short buffer gets the start of the line, terminated; the length is
    // the whole line's.
    const JobSettings settings = metreDegrees();
    char shortLine[6];
    // 23 is the length of "CO,Invalid Record: XX,1", and the six bytes hold its first five
    // characters plus the terminator.
    EXPECT_EQ(LinvaleDll_RecordLine(&invalid, &settings, shortLine, sizeof shortLine), 23);
    EXPECT_STREQ(shortLine, "CO,In");
}

// Five records go into the table and the first four are selected. The title comment is not written
// again after the header's own title, and the incomplete side shot writes no line. The file is
// therefore 12 header lines plus 101 and 102, 14 lines in all, with 103 left out by the selection.
TEST(ExportQuarnRaw, WritesSelectedRecordsOnceWithOneTitle) {
    TempDir dir;
    JobKeeper job;
    SurveyRecord title = freshRecord(LV_SC_CO);
    std::strcpy(title.Notes, LV_RAW_TITLE);
    SurveyRecord incomplete = sideShot();
    incomplete.Status = LV_STATUS_INCOMPLETE;
    SurveyRecord second = sideShot();
    std::strcpy(second.PtNum, "102");
    SurveyRecord third = sideShot();
    std::strcpy(third.PtNum, "103");
    int err = 0;
    for (const SurveyRecord& r : {title, sideShot(), incomplete, second, third}) {
        InsertRecIntoCont(&r, job.slot(), job.size(), &err);
    }
    const int selection[] = {1, 1, 1, 1, 0};
    const JobSettings settings = metreDegrees();
    ExportQuarnRaw((dir / "job.lvj").c_str(), &settings, 5, job.slot(), selection, &err);
    ASSERT_EQ(err, 0);
    const auto lines = test::readLines(dir / "job.lvj");
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "CO,Quarn RAW data format V2.00");
    EXPECT_EQ(lines[12], "SS,101,1.5000,25.0000,90.30150,89.59580,,TOPO");
    EXPECT_EQ(lines[13], "SS,102,1.5000,25.0000,90.30150,89.59580,,TOPO");
    // readLines drops line ends, so the raw file is searched for the CRLF after a record.
    EXPECT_NE(test::readFile(dir / "job.lvj").find("TOPO\r\n"), std::string::npos);
}

TEST(ExportQuarnRaw, CannotCreate) {
    TempDir dir;
    JobKeeper job;
    const JobSettings settings = metreDegrees();
    int err = 0;
    // A path inside a folder that does not exist and a path that is itself a folder both give -2,
    // and the folder stays in place.
    ExportQuarnRaw((dir / "missing" / "job.lvj").c_str(), &settings, 0, job.slot(), nullptr, &err);
    EXPECT_EQ(err, -2);
    ExportQuarnRaw(dir.path().c_str(), &settings, 0, job.slot(), nullptr, &err);
    EXPECT_EQ(err, -2) << "a folder is no file";
    EXPECT_TRUE(std::filesystem::is_directory(dir.path()));
}

// A disk that fills up while the job is saved over its old file: the old
// file stays as it was and no temporary file is left behind.
TEST(ExportQuarnRaw, FailedWriteKeepsTheOldFile) {
    TempDir dir;
    const auto path = dir / "job.lvj";
    const std::string old = "CO,Quarn RAW data format V2.00\r\nCO,the only copy\r\n";
    test::writeFile(path, old);

    JobKeeper job;
    int err = 0;
    const SurveyRecord r = sideShot();
    // Each side-shot line is 47 bytes with its CRLF, so 2000 of them make about 94000 bytes. That
    // is far past the 16 KiB allowed below, so the write must fail partway through.
    for (int i = 0; i < 2000; ++i) {
        InsertRecIntoCont(&r, job.slot(), job.size(), &err);
    }
    std::vector<int> selection(2000, 1);
    const JobSettings settings = metreDegrees();

    {
        // The limit holds only inside this block, so the second export below runs without it.
        const test::FileSizeLimit limit(16 * 1024);
        ExportQuarnRaw(path.c_str(), &settings, 2000, job.slot(), selection.data(), &err);
    }

    // -3 marks the failed write, as distinct from -2 for a file that cannot be created.
    EXPECT_EQ(err, -3);
    EXPECT_EQ(test::readFile(path), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file is left";

    ExportQuarnRaw(path.c_str(), &settings, 2000, job.slot(), selection.data(), &err);
    EXPECT_EQ(err, 0) << "with room again the save succeeds";
    // 12 header lines plus the 2000 selected records.
    EXPECT_EQ(test::readLines(path).size(), 2012u);
}

TEST(ExportQuarnRaw, PlaceholderExportDoesNothing) {
    // NExportToQuarnRaw takes no arguments and is expected only to return 0.
    EXPECT_EQ(NExportToQuarnRaw(), 0);
}

}  // namespace
}  // namespace linvale::raw
