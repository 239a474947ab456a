// The exports to other packages: ASCII and Civilsoft coordinate lists, DXF,
// the LandSoft field book and the SDR20 field book.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "export/export_fixtures.h"
#include "model/job_table.h"
#include "linvale/platform/text.h"
#include "test_support.h"

namespace linvale {
namespace {

using test::Criteria;
using test::JobKeeper;
using test::TempDir;
using namespace test::records;

// The job of the coordinate list cases.
std::vector<SurveyRecord> coordinateJob() {
    // Ten records, indices 0 to 9, which the selections below pick by position. Only 1001, 1004,
    // A12, 123456789012 and 1005 reach a list; the comment, the station, 1002 without values,
    // deleted 1003 and invalid 1006 are left out.
    return {
        comment("Job"),
        station("1", "2", 1.5, 0.0),
        point(LV_SC_SS, "1001", 5000.0, 3000.0, 125.4, "TREE"),
        point(LV_SC_SS, "1002", LV_NO_VALUE, LV_NO_VALUE, LV_NO_VALUE),  // not calculated
        withStatus(point(LV_SC_CC, "1003", 100.5, 200.25, 10.0), LV_STATUS_DELETED),
        point(LV_SC_SO, "1004", 10.0, 20.0, 30.0),
        point(LV_SC_MP, "A12", 1.0, 2.0, 3.0, "FENCE"),
        point(LV_SC_UC, "123456789012", 7.0, 8.0, 9.0),
        point(LV_SC_RE, "1005", 1.23456, 2.0, 3.0, "X"),
        withStatus(point(LV_SC_MP, "1006", 1.0, 1.0, 1.0), LV_STATUS_INVALID),
    };
}

// options holds the decimals, then whether the elevation is written, as the expected text shows:
// {3, 1} gives three decimals with Z, {2, 0} gives two without.
struct ListCase {
    const char* what;
    bool civilsoft;
    int numericOnly;
    int maxLength;
    // Ignored by the Civilsoft export; 7 matches no delimiter kind, and the output falls back to
    // commas.
    int delimiter;
    CoordExportOptions options;
    // 0 writes northing before easting, 1 writes easting first.
    int coordOrder;
    std::vector<int> selection;  // empty: every record
    const char* expected;
};

TEST(CoordinateLists, WriteTheQualifyingPointsInTheRequestedShape) {
    // In the space case, numeric names of 9 drop A12 and keep 456789012, the last nine digits, and
    // 1.23456 rounds to 1.23. Civilsoft lines start with STORE and put * before a code, writing
    // nothing after the last coordinate when there is no code.
    const ListCase cases[] = {
        {"comma, 3D, NEZ",
         false,
         0,
         16,
         LV_ASCII_COMMA,
         {3, 1},
         0,
         {},
         "1001,5000.000,3000.000,125.400,TREE\r\n"
         "1004,10.000,20.000,30.000,\r\n"
         "A12,1.000,2.000,3.000,FENCE\r\n"
         "123456789012,7.000,8.000,9.000,\r\n"
         "1005,1.235,2.000,3.000,X\r\n"},
        {"numeric names of 9, space, 2D, ENZ",
         false,
         1,
         9,
         LV_ASCII_SPACE,
         {2, 0},
         1,
         {},
         "1001 3000.00 5000.00 TREE\r\n"
         "1004 20.00 10.00 \r\n"
         "456789012 8.00 7.00 \r\n"
         "1005 2.00 1.23 X\r\n"},
        {"a selection, no decimals, unknown delimiter kind",
         false,
         1,
         16,
         7,
         {0, 1},
         0,
         {0, 0, 1, 1, 1, 0, 1, 0, 0, 1},
         "1001,5000,3000,125,TREE\r\n"},
        {"Civilsoft 3D",
         true,
         0,
         16,
         0,
         {3, 1},
         0,
         {0, 0, 1, 0, 0, 1, 1, 0, 0, 0},
         "STORE 1001 5000.000 3000.000 125.400 *TREE\r\n"
         "STORE 1004 10.000 20.000 30.000 \r\n"
         "STORE A12 1.000 2.000 3.000 *FENCE\r\n"},
        {"Civilsoft 2D, ENZ, numeric names of 4",
         true,
         1,
         4,
         0,
         {1, 0},
         1,
         {},
         "STORE 1001 3000.0 5000.0 *TREE\r\n"
         "STORE 1004 20.0 10.0 \r\n"
         "STORE 9012 8.0 7.0 \r\n"
         "STORE 1005 2.0 1.2 *X\r\n"},
    };
    // The third case picks indices 2, 3, 4, 6 and 9. Of these, 1002 has no values, 1003 is
    // deleted, A12 fails numeric-only and 1006 is invalid, so only 1001 is written, rounded to
    // whole units.
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        JobKeeper job;
        fill(job, coordinateJob());
        // Set per case and restored when the iteration ends, since the exports read the stored
        // criteria.
        const Criteria criteria(c.numericOnly, c.maxLength);
        JobSettings settings = test::metreDegrees();
        settings.coord_order = c.coordOrder;
        // An empty selection stands for every record and is passed as null.
        const int* selection = c.selection.empty() ? nullptr : c.selection.data();
        const auto path = dir / "points.txt";
        // Starts at 99 so that a status the export never wrote would show.
        int status = 99;
        if (c.civilsoft) {
            ExportToCivilsoft(&settings, path.c_str(), job.slot(), &c.options, selection, &status);
        } else {
            ExportToASCII(&settings, path.c_str(), job.slot(), c.delimiter, &c.options, selection,
                          &status);
        }
        EXPECT_EQ(status, 0);
        EXPECT_EQ(test::readFile(path), c.expected);
    }
}

TEST(CoordinateLists, NothingQualifyingWritesNothingAndSaysSo) {
    TempDir dir;
    JobKeeper job;
    fill(job, coordinateJob());
    const auto path = dir / "points.txt";
    test::writeFile(path, "an older export\r\n");
    // Picks only the comment, the station, 1002 without values, deleted 1003 and invalid 1006, so
    // nothing qualifies.
    const std::vector<int> selection = {1, 1, 0, 1, 1, 0, 0, 0, 0, 1};
    const CoordExportOptions options = {3, 1};
    const JobSettings settings = test::metreDegrees();
    for (const bool civilsoft : {false, true}) {
        test::MessageLog log;
        int status = 0;
        if (civilsoft) {
            ExportToCivilsoft(&settings, path.c_str(), job.slot(), &options, selection.data(),
                              &status);
        } else {
            ExportToASCII(&settings, path.c_str(), job.slot(), 1, &options, selection.data(),
                          &status);
        }
        // Both exports return -30 with the one message, and the earlier file is neither replaced
        // nor joined by a new one.
        EXPECT_EQ(status, -30);
        EXPECT_EQ(log.messages, std::vector<std::string>{
                                    "No valid coordinate data to export. File not created."});
        EXPECT_EQ(test::readFile(path), "an older export\r\n");
        EXPECT_EQ(filesIn(dir.path()), 1u);
    }
}

DxfExportOptions dxfOptions(const std::filesystem::path& path, int codes, double height,
                            int stakeout) {
    DxfExportOptions options;
    // Zeroes the whole struct first, so every field not set below is 0.
    std::memset(&options, 0, sizeof options);
    platform::copyField(options.fileName, path.string());
    // The switches are 16-bit fields in the options, hence the casts.
    options.withCodes = static_cast<int16_t>(codes);
    options.textHeight = height;
    options.withStakeout = static_cast<int16_t>(stakeout);
    return options;
}

TEST(Dxf, WritesPointNameElevationAndCodeEntities) {
    TempDir dir;
    JobKeeper job;
    fill(job, {comment("Job"), station("1", "2", 1.5, 0.0),
               point(LV_SC_MP, "7", 100.0, 200.0, 10.5, "MH"), point(LV_SC_SO, "8", 1, 2, 3),
               point(LV_SC_SS, "A 9", 5.0, 6.0, 7.0)});
    const auto path = dir / "site.dxf";
    const DxfExportOptions options = dxfOptions(path, 1, 1.0, 0);
    int status = 99;
    ExportToDXF(&options, job.slot(), nullptr, &status);
    ASSERT_EQ(status, 0);
    // Each point gives a POINT on layer PT with easting as 10 and northing as 20, and a name text
    // PN written after one space. It also gets an elevation text EL 1.5 heights lower (100 gives
    // 98.5) and, only when a code is set, a code text DE 3 heights lower (97.0). Stakeout 0 leaves
    // out point 8, and A 9 has no code.
    EXPECT_EQ(test::readFile(path),
              " 0\r\nSECTION\r\n 2\r\nENTITIES\r\n"
              " 0\r\nPOINT\r\n 8\r\nPT\r\n 10\r\n200.0000\r\n 20\r\n100.0000\r\n 30\r\n10.5000\r\n"
              " 0\r\nTEXT\r\n 8\r\nPN\r\n 10\r\n200.0000\r\n 20\r\n100.0000\r\n 30\r\n10.5000\r\n"
              " 40\r\n   1.0\r\n 1\r\n 7\r\n"
              " 0\r\nTEXT\r\n 8\r\nEL\r\n 10\r\n200.0000\r\n 20\r\n98.5000\r\n 30\r\n10.5000\r\n"
              " 40\r\n   1.0\r\n 1\r\n10.50\r\n"
              " 0\r\nTEXT\r\n 8\r\nDE\r\n 10\r\n200.0000\r\n 20\r\n97.0000\r\n 30\r\n10.5000\r\n"
              " 40\r\n   1.0\r\n 1\r\nMH\r\n"
              " 0\r\nPOINT\r\n 8\r\nPT\r\n 10\r\n6.0000\r\n 20\r\n5.0000\r\n 30\r\n7.0000\r\n"
              " 0\r\nTEXT\r\n 8\r\nPN\r\n 10\r\n6.0000\r\n 20\r\n5.0000\r\n 30\r\n7.0000\r\n"
              " 40\r\n   1.0\r\n 1\r\n A 9\r\n"
              " 0\r\nTEXT\r\n 8\r\nEL\r\n 10\r\n6.0000\r\n 20\r\n3.5000\r\n 30\r\n7.0000\r\n"
              " 40\r\n   1.0\r\n 1\r\n7.00\r\n"
              " 0\r\nENDSEC\r\n 0\r\nEOF\r\n");
}

TEST(Dxf, StakeoutCodesAndSelectionSwitches) {
    TempDir dir;
    JobKeeper job;
    fill(job, {comment("Job"), station("1", "2", 1.5, 0.0), point(LV_SC_SO, "8", 1, 2, 3, "PEG"),
               point(LV_SC_MP, "9", 4, 5, 6, "MH")});
    const auto path = dir / "site.dxf";
    // points and codeTexts are the expected counts of POINT entities and DE texts. Stakeout 1 adds
    // point 8, and selection entries follow the records comment, station, 8, 9.
    struct Case {
        int codes;
        int stakeout;
        std::vector<int> selection;
        int points;
        int codeTexts;
    } cases[] = {
        {1, 1, {1, 1, 1, 1}, 2, 2}, {0, 1, {1, 1, 1, 1}, 2, 0},
        {1, 0, {1, 1, 1, 1}, 1, 1}, {1, 2, {1, 1, 1, 1}, 1, 1},  // only 1 takes stakeout points
        {1, 1, {1, 1, 1, 0}, 1, 1}, {1, 1, {1, 1, 0, 0}, 0, 0},
    };
    // Counts occurrences, resuming one character after each hit.
    auto count = [](const std::string& text, const std::string& what) {
        int n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            ++n;
        }
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "codes " << c.codes << " stakeout " << c.stakeout);
        const DxfExportOptions options = dxfOptions(path, c.codes, 0.25, c.stakeout);
        int status = 99;
        ExportToDXF(&options, job.slot(), c.selection.data(), &status);
        EXPECT_EQ(status, 0);
        const std::string text = test::readFile(path);
        EXPECT_EQ(count(text, "POINT\r\n"), c.points);
        EXPECT_EQ(count(text, " 8\r\nDE\r\n"), c.codeTexts);
        // Each point carries a PN and an EL text, and each code one more, all with height 0.25
        // written as 0.2 in a six-wide field.
        EXPECT_EQ(count(text, " 40\r\n   0.2\r\n"), 2 * c.points + c.codeTexts);
        // Even an empty selection gives status 0 and a file ending in the 21-character ENDSEC and
        // EOF trailer, unlike the coordinate lists.
        EXPECT_EQ(text.rfind(" 0\r\nENDSEC\r\n 0\r\nEOF\r\n"), text.size() - 21);
    }
}

// A LandSoft line from its filled columns.
std::string landSoftLine(std::initializer_list<std::pair<std::size_t, const char*>> columns) {
    // A blank line of 129 characters; each text overwrites from its start column, so a value
    // longer than the room left extends the line.
    std::string line(129, ' ');
    for (const auto& [start, text] : columns) {
        line.replace(start, std::strlen(text), text);
    }
    return line;
}

TEST(LandSoft, StationAndShotLines) {
    TempDir dir;
    JobKeeper job;
    SurveyRecord named = shot(LV_SC_SS, "1234567890123456", 1.0, 2.0, 1234567890.12345, 0.0);
    SurveyRecord staked = shot(LV_SC_SO, "50", 3.0, 4.0, 5.0, 1.2, "PEG");
    platform::copyField(staked.OrigPtNum, "D50");
    SurveyRecord withId = station("3", "1", 1.4, 10.0);
    platform::copyField(withId.PtNumId, "NAIL");
    platform::copyField(withId.BSNID, "IRON PIN");
    // The first shot comes before any station, so its station column shows 0. The CP 2 after
    // station 1 fills that station's backsight columns instead of getting a line. MP 11, the F1
    // shot and deleted 12 are left out. The last CP 2 follows a station whose backsight is 1, so
    // it is written as a shot.
    fill(job, {
                  shot(LV_SC_SS, "5", 10.0, 20.0, 30.0, 0.0),  // before any station
                  station("1", "2", 1.55, 45.303),
                  shot(LV_SC_CP, "2", 0.0, 91.2, 120.5, 1.5),  // the backsight: no line
                  shot(LV_SC_SS, "10", 123.45, 90.1, 50.25, 1.6, "TREE"), named,
                  point(LV_SC_MP, "11", 1, 2, 3), shot(LV_SC_F1, "10", 1, 2, 3, 0),
                  withStatus(shot(LV_SC_SS, "12", 1, 2, 3, 0), LV_STATUS_DELETED), withId, staked,
                  shot(LV_SC_CP, "2", 1.0, 2.0, 3.0, 0.0),  // not this station's backsight
              });
    const Criteria criteria(0, 16);
    const auto path = dir / "book.txt";
    int status = 99;
    ExportToLandSoft(nullptr, path.c_str(), job.slot(), nullptr, &status);
    ASSERT_EQ(status, 0);
    // Column 70 takes OrigPtNum when set (D50 beats PEG), else the code (TREE for shot 10), else
    // the name cut to 14 characters. Column 34 counts the stations written so far. The second
    // station shows NAIL and IRON PIN, and its backsight columns stay blank since no CP named 1
    // follows. 1234567890.12345 becomes 1234567890.1235, 130 characters in all.
    const std::vector<std::string> expected = {
        landSoftLine({{0, "-"},
                      {34, "0"},
                      {58, "0.0000"},
                      {70, "5"},
                      {84, "10.0000"},
                      {101, "20.0000"},
                      {115, "30.0000"}}),
        landSoftLine({{0, "1"},
                      {10, "1"},
                      {22, "2"},
                      {46, "1.5500"},
                      {58, "1.5000"},
                      {84, "45.3030"},
                      {101, "91.2000"},
                      {115, "120.5000"}}),
        landSoftLine({{0, "-"},
                      {34, "1"},
                      {58, "1.6000"},
                      {70, "TREE"},
                      {84, "123.4500"},
                      {101, "90.1000"},
                      {115, "50.2500"}}),
        landSoftLine({{0, "-"},
                      {34, "1"},
                      {58, "0.0000"},
                      {70, "12345678901234"},
                      {84, "1.0000"},
                      {101, "2.0000"}})
                .substr(0, 115) +
            "1234567890.1235",
        landSoftLine({{0, "2"}, {10, "NAIL"}, {22, "IRON PIN"}, {46, "1.4000"}, {84, "10.0000"}}),
        landSoftLine({{0, "-"},
                      {34, "2"},
                      {58, "1.2000"},
                      {70, "D50"},
                      {84, "3.0000"},
                      {101, "4.0000"},
                      {115, "5.0000"}}),
        landSoftLine({{0, "-"},
                      {34, "2"},
                      {58, "0.0000"},
                      {70, "2"},
                      {84, "1.0000"},
                      {101, "2.0000"},
                      {115, "3.0000"}}),
    };
    EXPECT_EQ(test::readLines(path), expected);
    // The file's line ends are CRLF.
    EXPECT_NE(test::readFile(path).find("\r\n"), std::string::npos);
}

TEST(LandSoft, BacksightLookAhead) {
    // after is what follows station 1, whose backsight is 2; ht, va and sd are the expected
    // backsight columns.
    struct Case {
        const char* what;
        std::vector<SurveyRecord> after;  // the records after the station setup
        const char* ht;                   // nullptr: the three columns blank
        const char* va;
        const char* sd;
    };
    // The look-ahead skips coordinate records, comments and face shots, and takes the first CP
    // named like the backsight. It gives up at another CP or a side shot. A target height of 0
    // blanks all three columns, not only the height.
    const Case cases[] = {
        {"control point to the backsight",
         {shot(LV_SC_CP, "2", 0, 91.2, 120.5, 1.5)},
         "1.5000",
         "91.2000",
         "120.5000"},
        {"its target height 0", {shot(LV_SC_CP, "2", 0, 91.2, 120.5, 0.0)}, nullptr, "", ""},
        {"past coordinates and comments",
         {point(LV_SC_MP, "9", 1, 2, 3), comment("x"), shot(LV_SC_F2, "2", 0, 1, 2, 0),
          shot(LV_SC_CP, "2", 0, 88.0, 60.0, 1.7)},
         "1.7000",
         "88.0000",
         "60.0000"},
        {"face 1 right after the station, then the control point",
         {shot(LV_SC_F1, "2", 0, 89.0, 100.0, 0), shot(LV_SC_CP, "2", 0, 91.0, 101.0, 1.3)},
         "1.3000",
         "91.0000",
         "101.0000"},
        {"another control point first",
         {shot(LV_SC_CP, "8", 0, 91.2, 120.5, 1.5)},
         nullptr,
         "",
         ""},
        {"a side shot first",
         {shot(LV_SC_SS, "8", 0, 91.2, 120.5, 1.5), shot(LV_SC_CP, "2", 0, 91.2, 120.5, 1.5)},
         nullptr,
         "",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        JobKeeper job;
        std::vector<SurveyRecord> records = {station("1", "2", 1.55, 45.303)};
        records.insert(records.end(), c.after.begin(), c.after.end());
        fill(job, records);
        const auto path = dir / "book.txt";
        int status = 99;
        ExportToLandSoft(nullptr, path.c_str(), job.slot(), nullptr, &status);
        ASSERT_EQ(status, 0);
        const std::string line = test::readLines(path).at(0);
        if (c.ht == nullptr) {
            // Blank means 12 spaces for the height from column 58, and the 28 characters from 101
            // to the end of the line.
            EXPECT_EQ(line.substr(58, 12), std::string(12, ' '));
            EXPECT_EQ(line.substr(101), std::string(28, ' '));
        } else {
            // Each expected value is left-aligned in blanks of its column's width.
            EXPECT_EQ(line.substr(58, 12), landSoftLine({{0, c.ht}}).substr(0, 12));
            EXPECT_EQ(line.substr(101, 14), landSoftLine({{0, c.va}}).substr(0, 14));
            EXPECT_EQ(line.substr(115), landSoftLine({{0, c.sd}}).substr(0, 14));
        }
    }
}

TEST(LandSoft, NameCheckLeavesOutStationsAndShots) {
    TempDir dir;
    JobKeeper job;
    fill(job, {station("1", "B2", 1.5, 0.0), shot(LV_SC_SS, "A1", 1, 2, 3, 0),
               shot(LV_SC_SS, "12345", 1, 2, 3, 0), station("2", "1", 1.5, 0.0)});
    // With numeric names of at most 4, station 1 with backsight B2 and shot A1 are dropped. 12345
    // becomes 2345 with station count 0, since no station was written yet, and station 2 is
    // numbered 1, as the first station written.
    const Criteria criteria(1, 4);
    const auto path = dir / "book.txt";
    int status = 99;
    ExportToLandSoft(nullptr, path.c_str(), job.slot(), nullptr, &status);
    ASSERT_EQ(status, 0);
    const auto lines = test::readLines(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 46), landSoftLine({{0, "-"}, {34, "0"}}).substr(0, 46));
    EXPECT_EQ(lines[0].substr(70, 14), landSoftLine({{0, "2345"}}).substr(0, 14));
    EXPECT_EQ(lines[1].substr(0, 34), landSoftLine({{0, "1"}, {10, "2"}, {22, "1"}}).substr(0, 34));
}

// Pads with spaces up to width and never shortens.
std::string padded(std::string text, std::size_t width) {
    text.resize(std::max(width, text.size()), ' ');
    return text;
}

TEST(Sdr, WritesTheFieldBook) {
    const test::ScopedEnv env({{"SOURCE_DATE_EPOCH", kJanuary5}, {"TZ", "UTC"}});
    TempDir dir;
    JobKeeper job;
    SurveyRecord first = station("7", "12345", 1.5, 90.3, 0.0);
    platform::copyField(first.PtNumId, "STN");
    fill(job, {
                  comment("Site A"),
                  point(LV_SC_MP, "7", 1234567.891, 100.0, 50.0, "BM"),
                  withStatus(point(LV_SC_MP, "7", 1.0, 1.0, 1.0), LV_STATUS_DELETED),
                  first,
                  shot(LV_SC_SS, "20", 45.3, 90.0, 10.0, 1.5, "TREE"),
                  shot(LV_SC_SS, "21", 45.3, 90.0, 10.0, 1.5),
                  shot(LV_SC_SS, "22", 45.3, 90.0, 10.0, 0.0),
                  shot(LV_SC_F2, "12345", 180.0, 270.0, 12.0, 2.0),
                  station("99", "7", 1.6, 10.0, 5.0),
                  withStatus(point(LV_SC_CC, "30", 1, 2, 3), LV_STATUS_DELETED),
                  point(LV_SC_UC, "31", 1.0, 2.0, 3.0),
                  point(LV_SC_RE, "32", 1.0, 2.0, 3.0, "A CODE LONGER THAN 16"),
                  shot(LV_SC_SO, "40", 0.0, 90.0, 5.0, 0.0),
              });
    const auto path = dir / "job.sdr";
    const JobSettings settings = test::metreDegrees();
    int status = 99;
    ExportToSDR2x(&settings, path.c_str(), job.slot(), nullptr, &status);
    ASSERT_EQ(status, 0);
    // Point numbers take four digits and other fields ten, and a longer value keeps its last
    // characters: 1234567.891 gives 234567.891, backsight 12345 gives 2345. The station takes its
    // coordinates from MP 7, not the deleted copy, and 45.3 is written as 45.5000. A 03NM height
    // record comes before a 09F1 shot only when its height changed, so 21 (1.500) and 40 (0.000)
    // get none.
    const std::vector<std::string> expected = {
        "00NMSDR20V03-05     000005-Jan-04 09:07 110111",
        "10NMJOB.SDR         ",
        padded("13NMSite A", 64),
        "08KI0007234567.891100.000   50.000    BM              ",
        "02KI0007234567.891100.000   50.000    1.500     STN             ",
        "07KI0007234590.5000   0.0000    ",
        "03NM1.500     ",
        "09F10007002010.000    90.0000   45.5000   TREE            ",
        "09F10007002110.000    90.0000   45.5000                   ",
        "03NM0.000     ",
        "09F10007002210.000    90.0000   45.5000                   ",
        "13F20007234512.000    270.0000  180.0000                  ",
        "02KI00990.000     0.000     0.000     1.600                     ",
        "07KI009900070.0000    0.0000    ",
        "08XD00311.000     2.000     3.000                     ",
        "08RS00321.000     2.000     3.000     A CODE LONGER THAN 16",
        "09F1009900405.000     90.0000   0.0000                    ",
    };
    // Station 99 has no coordinate record and gets zeros, and the code longer than 16 is written
    // whole on its RS record.
    EXPECT_EQ(test::readLines(path), expected);
    // The 46-character header is followed by CRLF.
    EXPECT_EQ(test::readFile(path).substr(46, 2), "\r\n");
}

TEST(Sdr, HeaderUnitsAndCoordinateOrder) {
    const test::ScopedEnv env({{"SOURCE_DATE_EPOCH", kJanuary5}, {"TZ", "UTC"}});
    // digits are the unit characters from column 40 of the header; coordinates are the 20
    // characters after the point number.
    struct Case {
        char dist;
        char angle;
        int pressure;
        int temperature;
        int order;
        const char* digits;
        const char* coordinates;  // the coordinate record after its point number
    } cases[] = {
        {'F', 'D', 0, 0, 0, "120111", "100.000   200.000   "},
        {'N', 'G', 2, 1, 1, "222221", "200.000   100.000   "},
        {'M', 'L', 1, 0, 0, "311111", "100.000   200.000   "},
        {'M', 'M', 7, 3, 0, "310111", "100.000   200.000   "},
    };
    // Pressure 7 and temperature 3 are written like 0 and 0: compare the last case with the first
    // and the M case before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        TempDir dir;
        JobKeeper job;
        fill(job, {point(LV_SC_MP, "1", 100.0, 200.0, 3.0)});
        JobSettings settings = test::metreDegrees();
        settings.dist_unit = c.dist;
        settings.angle_unit = c.angle;
        settings.pressure_unit = c.pressure;
        settings.temperature_unit = c.temperature;
        settings.coord_order = c.order;
        const auto path = dir / "a long file name.sdr";
        int status = 99;
        ExportToSDR2x(&settings, path.c_str(), job.slot(), nullptr, &status);
        ASSERT_EQ(status, 0);
        const auto lines = test::readLines(path);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0].substr(40), c.digits);
        // The long file name gives a job name field of 16 spaces.
        EXPECT_EQ(lines[1], "10NM" + std::string(16, ' '));
        // Order 1 puts easting 200 before northing 100.
        EXPECT_EQ(lines[2].substr(8, 20), c.coordinates);
    }
}

TEST(Sdr, NameCheckAndSelection) {
    const test::ScopedEnv env({{"SOURCE_DATE_EPOCH", kJanuary5}, {"TZ", "UTC"}});
    TempDir dir;
    JobKeeper job;
    fill(job, {comment("kept"), station("1", "X2", 1.5, 0.0), shot(LV_SC_SS, "A7", 1, 2, 3, 0),
               shot(LV_SC_SS, "123456", 1, 2, 3, 0), shot(LV_SC_SS, "8", 1, 2, 3, 0)});
    const Criteria criteria(1, 4);
    // Leaves out shot 8, the last record.
    const std::vector<int> selection = {1, 1, 1, 1, 0};
    const auto path = dir / "JOB.SDR";
    const JobSettings settings = test::metreDegrees();
    int status = 99;
    ExportToSDR2x(&settings, path.c_str(), job.slot(), selection.data(), &status);
    ASSERT_EQ(status, 0);
    const auto lines = test::readLines(path);
    // The header, the job name, the comment and one shot remain. Station 1 fails on backsight X2
    // and A7 is not numeric, while 123456 is cut to 3456.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2].substr(0, 8), "13NMkept");
    EXPECT_EQ(lines[3].substr(0, 12), "09F100003456");  // before any station: 0000
}

// Every export, writing `path` from job `slot`.
struct Exporter {
    const char* name;
    // Takes the output path and job slot and returns the export's status.
    std::function<int(const std::filesystem::path&, int)> run;
};

std::vector<Exporter> exporters() {
    // Static, so the capture-less lambdas below can use them and the pointers they pass stay
    // valid.
    static const JobSettings settings = test::metreDegrees();
    // Four decimals with the elevation written.
    static const CoordExportOptions options = {4, 1};
    return {
        {"ASCII",
         [](const std::filesystem::path& p, int slot) {
             int status = 99;
             ExportToASCII(&settings, p.c_str(), slot, 1, &options, nullptr, &status);
             return status;
         }},
        {"Civilsoft",
         [](const std::filesystem::path& p, int slot) {
             int status = 99;
             ExportToCivilsoft(&settings, p.c_str(), slot, &options, nullptr, &status);
             return status;
         }},
        {"DXF",
         [](const std::filesystem::path& p, int slot) {
             const DxfExportOptions dxf = dxfOptions(p, 1, 1.0, 1);
             int status = 99;
             ExportToDXF(&dxf, slot, nullptr, &status);
             return status;
         }},
        {"LandSoft",
         [](const std::filesystem::path& p, int slot) {
             int status = 99;
             ExportToLandSoft(&settings, p.c_str(), slot, nullptr, &status);
             return status;
         }},
        {"SDR",
         [](const std::filesystem::path& p, int slot) {
             int status = 99;
             ExportToSDR2x(&settings, p.c_str(), slot, nullptr, &status);
             return status;
         }},
    };
}

TEST(Exports, FailuresLeaveTheExistingFileAsItWas) {
    JobKeeper job;
    std::vector<SurveyRecord> records;
    // Three thousand stations, each with one coded shot carrying coordinates, give every export
    // enough output to pass 16 KiB.
    for (int i = 1; i <= 3000; ++i) {
        const std::string name = std::to_string(i);
        records.push_back(station(name.c_str(), "1", 1.5, 0.0));
        records.push_back(shot(LV_SC_SS, name.c_str(), 1, 2, 3, 1.5, "CODE"));
        records.back().Northing = i;
        records.back().Easting = i;
        records.back().Elev = i;
    }
    fill(job, records);
    for (const Exporter& exporter : exporters()) {
        SCOPED_TRACE(exporter.name);
        TempDir dir;
        // A missing folder and an empty path both fail with -2.
        EXPECT_EQ(exporter.run(dir / "missing" / "out.txt", job.slot()), -2);
        EXPECT_EQ(exporter.run("", job.slot()), -2);

        const auto path = dir / "out.txt";
        test::writeFile(path, "the only copy\r\n");
        {
            // With this size limit in force, the export returns -3.
            const test::FileSizeLimit limit(16 * 1024);
            EXPECT_EQ(exporter.run(path, job.slot()), -3);
        }
        // The old contents survive the failed write.
        EXPECT_EQ(test::readFile(path), "the only copy\r\n");
        EXPECT_EQ(filesIn(dir.path()), 1u) << "no temporary file is left";
        EXPECT_EQ(exporter.run(path, job.slot()), 0);
        // Without the limit, the same export succeeds and its file exceeds 16 KiB, so the limit is
        // what made the earlier run fail.
        EXPECT_GT(std::filesystem::file_size(path), 16u * 1024u);
    }
}

// Each N-prefixed entry point returns 0.
TEST(Exports, PlaceholdersDoNothing) {
    EXPECT_EQ(NExportToASCII(), 0);
    EXPECT_EQ(NExportToDXF(), 0);
    EXPECT_EQ(NExportToLandSoft(), 0);
    EXPECT_EQ(NExportToSDR2X(), 0);
    EXPECT_EQ(NExportToTRPS(), 0);
}

}  // namespace
}  // namespace linvale
