// The field-book exports: the TDS raw data file and the SoftDesk field book
// with its figure commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/export_fixtures.h"
#include "test_support.h"

namespace linvale {
namespace {

using test::Criteria;
using test::JobKeeper;
using test::TempDir;
using namespace test::records;

// Writes the job to job.rw5 in the given directory and returns the file's lines. A null selection
// is passed through unchanged. Any status other than 0 is reported as a test failure, but the
// lines are still returned.
std::vector<std::string> exportTds(const JobKeeper& job, const JobSettings& settings,
                                   const TempDir& dir, const int* selection = nullptr) {
    const auto path = dir / "job.rw5";
    // The status starts at 99 rather than 0, so an export that never writes its status fails the
    // check instead of passing by default.
    int status = 99;
    ExportToTDS(&settings, path.c_str(), job.slot(), selection, &status);
    EXPECT_EQ(status, 0);
    return test::readLines(path);
}

TEST(Tds, WritesTheRawDataFile) {
    // The date and time are pinned by the fixed epoch in UTC, which makes the header line's DT and
    // TM fields stable from run to run.
    const test::ScopedEnv env({{"SOURCE_DATE_EPOCH", kJanuary5}, {"TZ", "UTC"}});
    TempDir dir;
    JobKeeper job;
    SurveyRecord first = station("7", "8", 1.5, 90.0, 10.0);
    // The station's code comes out as the trailing "--STN" comment on its OC line.
    platform::copyField(first.Code, "STN");
    SurveyRecord invalid = freshRecord(LV_SC_INVALID);
    // A record marked invalid produces no line at all. This differs from deleted records, which
    // are written commented out.
    invalid.Status = LV_STATUS_INVALID;
    // The OC line takes N, E and EL from the earlier point 7. Station 99 has no such point, so its
    // coordinates are written as zeros. The SO shot becomes SK, the CP shot becomes SS, and the F2
    // shot is commented out. Shot 24 still occupies 7 because the deleted station 50 does not
    // change the setup. Shot 23 and shot 24 both keep HR 2.0, so no new LS line precedes either of
    // them.
    fill(job, {
                  comment("Site A"),
                  point(LV_SC_MP, "7", 100.0, 200.0, 50.0, "BM"),
                  first,
                  shot(LV_SC_SS, "20", 45.0, 90.0, 10.0, 1.6, "TREE"),
                  withStatus(shot(LV_SC_SS, "21", 46.0, 91.0, 11.0, 2.0), LV_STATUS_DELETED),
                  shot(LV_SC_SO, "22", 47.0, 92.0, 12.0, 2.0),
                  shot(LV_SC_CP, "23", 48.0, 93.0, 13.0, 2.0),
                  shot(LV_SC_F2, "8", 180.0, 270.0, 12.0, 0.0),
                  invalid,
                  withStatus(station("50", "7", 1.7, 1.0, 2.0), LV_STATUS_DELETED),
                  shot(LV_SC_SS, "24", 49.0, 94.0, 14.0, 2.0),
                  station("99", "7", 1.6, 10.0, 5.0),
                  point(LV_SC_CC, "30", 1.0, 2.0, 3.0),
              });
    const Criteria criteria(0, 16);
    const auto path = dir / "job.rw5";
    const JobSettings settings = test::metreDegrees();
    // The mode line follows test::metreDegrees(): metres give UN1, a unit scale gives SF1.0000,
    // and the curvature setting gives EC1. The header's NM field holds the full output path.
    const std::vector<std::string> expected = {
        "JB,NM" + path.string() + ",DT01-05-2004,TM09:07:30",
        "MO,AD0,UN1,SF1.0000,EC1,EO0.0000,AU0",
        "-- Site A",
        "SP,PN7,N 100.0000,E 200.0000,EL50.0000,--BM",
        "OC,OP7,N 100.0000,E 200.0000,EL50.0000,--STN",
        "BK,OP7,BP8,BS90.0000,BC10.0000",
        "LS,HI1.5000,HR1.6000",
        "SS,OP7,FP20,AZ45.0000,ZE90.0000,SD10.0000,--TREE",
        // A deleted record is commented out and changes nothing that
        // follows: the next shot still needs its own LS line.
        "--LS,HI1.5000,HR2.0000",
        "--SS,OP7,FP21,AZ46.0000,ZE91.0000,SD11.0000,--",
        "LS,HI1.5000,HR2.0000",
        "SK,OP7,FP22,AZ47.0000,ZE92.0000,SD12.0000,--",
        "SS,OP7,FP23,AZ48.0000,ZE93.0000,SD13.0000,--",
        "--  F2,PN8,AZ180.0000,ZE270.0000,SD12.0000",
        "--OC,OP50,N 0.0000,E 0.0000,EL0.0000,--",
        "--BK,OP50,BP7,BS0.0000,BC0.0000",
        "SS,OP7,FP24,AZ49.0000,ZE94.0000,SD14.0000,--",
        "OC,OP99,N 0.0000,E 0.0000,EL0.0000,--",
        "BK,OP99,BP7,BS0.0000,BC0.0000",
        "SP,PN30,N 1.0000,E 2.0000,EL3.0000,--",
    };
    EXPECT_EQ(exportTds(job, settings, dir), expected);
}

TEST(Tds, ModeLineAndAngleKeysFollowTheSettings) {
    const test::ScopedEnv env({{"SOURCE_DATE_EPOCH", kJanuary5}, {"TZ", "UTC"}});
    struct Case {
        char dist;
        char angle;
        int zeroAzimuth;
        int crAdjust;
        double scale;
        int haMode;
        int zeroVa;
        const char* mode;
        const char* observation;
    } cases[] = {
        {'M', 'D', 0, 1, 1.0, 0, 0, "MO,AD0,UN1,SF1.0000,EC1,EO0.0000,AU0",
         "SS,OP1,FP2,AZ45.0000,ZE90.0000,SD10.0000,--"},
        {'F', 'G', 1, 0, 0.9996, 1, 2, "MO,AD1,UN0,SF0.9996,EC0,EO0.0000,AU1",
         "SS,OP1,FP2,AR45.0000,VA90.0000,SD10.0000,--"},
        {'N', 'D', 0, 0, 1.0, 0, 3, "MO,AD0,UN2,SF1.0000,EC0,EO0.0000,AU0",
         "SS,OP1,FP2,AZ45.0000,VA90.0000,SD10.0000,--"},
        // Nadir has no key: the angle stands alone between its commas.
        {'M', 'L', 0, 0, 1.0, 0, 1, "MO,AD0,UN1,SF1.0000,EC0,EO0.0000,AU2",
         "SS,OP1,FP2,AZ45.0000,90.0000,SD10.0000,--"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TempDir dir;
        JobKeeper job;
        // A fresh job for each case yields five lines: the JB and MO header pair, the station's
        // two lines and the shot. Only the mode line and the observation are checked.
        fill(job, {station("1", "3", 1.5, 0.0), shot(LV_SC_SS, "2", 45.0, 90.0, 10.0, 0.0)});
        JobSettings settings = test::metreDegrees();
        settings.dist_unit = c.dist;
        settings.angle_unit = c.angle;
        settings.zero_azimuth = c.zeroAzimuth;
        settings.cr_adjust = c.crAdjust;
        settings.scale_factor = c.scale;
        settings.ha_raw_data = c.haMode;
        settings.zero_va = c.zeroVa;
        const auto lines = exportTds(job, settings, dir);
        // ASSERT stops this case before indexing lines[4] when fewer lines were written.
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[1], c.mode);
        EXPECT_EQ(lines[4], c.observation);
    }
}

TEST(Tds, NameCheckAndSelection) {
    const test::ScopedEnv env({{"SOURCE_DATE_EPOCH", kJanuary5}, {"TZ", "UTC"}});
    TempDir dir;
    JobKeeper job;
    // The first shot comes before any station, so its TDS line has an empty OP field.
    fill(job, {comment("no name"), shot(LV_SC_SS, "5", 1, 2, 3, 0),  // before any station
               station("1", "B2", 1.5, 0.0), shot(LV_SC_SS, "A7", 1, 2, 3, 0),
               point(LV_SC_MP, "12345678901234567", 1, 2, 3), point(LV_SC_MP, "9", 1, 2, 3)});
    const Criteria criteria(1, 4);
    // One flag per record, in record order: the sixth record, point 9, is left out by its 0.
    const std::vector<int> selection = {1, 1, 1, 1, 1, 0};
    const auto lines = exportTds(job, test::metreDegrees(), dir, selection.data());
    // Under this criteria the comment, the station and shot A7 produce no lines. The 17-character
    // point name is stored as 16 characters and written as its last four, so "1234567890123456"
    // becomes "3456".
    const std::vector<std::string> expected = {
        "SS,OP,FP5,AZ1.0000,ZE2.0000,SD3.0000,--",
        "SP,PN3456,N 1.0000,E 2.0000,EL3.0000,--",  // the stored 16 characters, cut to 4
    };
    // The JB and MO header lines plus the two records checked below.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()), expected);
}

// The lines of a field book after its five header lines.
std::vector<std::string> exportFbk(const JobKeeper& job, const TempDir& dir,
                                   const std::vector<CoordTbl>& table = {}, int withElevation = 1,
                                   const JobSettings& settings = test::metreDegrees()) {
    const auto path = dir / "job.fbk";
    // The second option field picks between NEZ lines (1) and NE lines without elevation (0), as
    // the 2D run further down shows.
    const CoordExportOptions options = {4, withElevation};
    int status = 99;
    ExportToSoftFBK(&settings, path.c_str(), job.slot(), &options, nullptr, table.data(),
                    static_cast<int>(table.size()), &status);
    EXPECT_EQ(status, 0);
    const auto lines = test::readLines(path);
    EXPECT_GE(lines.size(), 5u);
    // With fewer than five lines the whole file is returned, so the comparison fails by showing
    // what was written rather than by slicing past the end.
    return lines.size() < 5 ? lines : std::vector<std::string>(lines.begin() + 5, lines.end());
}

// A zeroed coordinate-table entry with only its name set.
CoordTbl entry(const char* name) {
    CoordTbl e{};
    platform::copyField(e.name, name);
    return e;
}

TEST(Fbk, WritesTheFieldBook) {
    TempDir dir;
    JobKeeper job;
    const Criteria criteria(0, 16);
    fill(job, {
                  point(LV_SC_MP, "1", 1000.0, 1000.0, 100.0, "CONTROL"),
                  point(LV_SC_MP, "2", 1100.0, 1000.0, 100.0),
                  station("1", "2", 1.54, 0.0),
                  comment("Remote BM Calc.Z=101.250 measured"),
                  shot(LV_SC_SS, "3", 10.0, 90.0, 20.0, 0.0, "BEG fence"),
                  shot(LV_SC_SS, "4", 11.0, 90.0, 21.0, 0.0, "fence"),
                  shot(LV_SC_SS, "5", 12.0, 90.0, 22.0, 1.5, "fence end"),
                  shot(LV_SC_CP, "6", 13.0, 90.0, 23.0, 1.5, "PC BEG WALL"),
                  shot(LV_SC_SO, "7", 14.0, 90.0, 24.0, 1.5, "TREE"),
                  comment("B KERB line"),
                  station("9", "77", 1.6, 45.0),
                  comment(""),
                  comment("r 5"),
                  comment("RT 3 1.5"),
                  shot(LV_SC_F1, "8", 1, 2, 3, 0),
                  withStatus(shot(LV_SC_SS, "10", 1, 2, 3, 0), LV_STATUS_DELETED),
                  point(LV_SC_UC, "11", 5.0, 6.0, 7.0, "PIN"),
              });
    // The remote-BM comment gives a MOD EL line for station 1 ahead of its STN line, and also a
    // !NOTE after the BS. STN carries the description of point 1. PRISM is written only when the
    // rod height changes, here from 0 to 1.5. "BEG fence" opens the figure as FENCE. A code naming
    // only the open figure keeps its own text, such as shot 4's "fence". "B KERB line" becomes
    // BEG, "r 5" becomes RECALL, and the empty comment is dropped. The F1 shot and the deleted
    // shot produce nothing.
    const std::vector<std::string> expected = {
        "NEZ 1 1000.0000 1000.0000 100.0000 \"CONTROL\"",
        "NEZ 2 1100.0000 1000.0000 100.0000 ",
        "MOD EL 1 101.2500",
        "STN 1 1.5400 \"CONTROL\"",
        "BS 2 0.0000",
        "!NOTE Remote BM Calc.Z=101.250 measured",
        "PRISM 0.0000",
        "BEG FENCE",
        "FC1 VA 3 10.0000 20.0000 90.0000 \"FENCE\"",
        "FC1 VA 4 11.0000 21.0000 90.0000 \"fence\"",
        "PRISM 1.5000",
        "FC1 VA 5 12.0000 22.0000 90.0000 \"FENCE\"",
        "END",
        "BEG WALL",
        "PC",
        "FC1 VA 6 13.0000 23.0000 90.0000 \"WALL\"",
        "END",
        "FC1 VA 7 14.0000 24.0000 90.0000 \"TREE\"",
        "BEG KERB line",
        "AZ 9 77 45.0000",
        "STN 9 1.6000 ",
        "BS 77 0.0000",
        "RECALL 5",
        "RT 3 1.5",
        "NEZ 11 5.0000 6.0000 7.0000 \"PIN\"",
    };
    EXPECT_EQ(exportFbk(job, dir, {entry("1"), entry("2")}), expected);

    // In 2D, and with the header of another job.
    JobSettings feet = test::metreDegrees();
    feet.dist_unit = 'F';
    feet.angle_unit = 'G';
    feet.ha_raw_data = 1;
    feet.cr_adjust = 0;
    feet.scale_factor = 0.99962;
    feet.zero_va = 2;
    const auto path = dir / "job.fbk";
    // An elevation flag of 0 turns the first point's NEZ line into an NE line with no elevation. A
    // null table with count 0 is accepted.
    const CoordExportOptions twoD = {4, 0};
    int status = 99;
    ExportToSoftFBK(&feet, path.c_str(), job.slot(), &twoD, nullptr, nullptr, 0, &status);
    ASSERT_EQ(status, 0);
    const auto lines = test::readLines(path);
    ASSERT_GT(lines.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6),
              (std::vector<std::string>{"UNIT FEET GRAD", "HORIZ ANGLE RIGHT", "SCALE FACTOR 1.000",
                                        "CR OFF", "VERT ANGLE HORIZ",
                                        "NE 1 1000.0000 1000.0000 \"CONTROL\""}));
}

TEST(Fbk, FigureCommandsOfShotCodes) {
    struct Case {
        const char* what;
        std::vector<const char*> codes;  // of shots 1, 2, ...
        std::vector<std::string> lines;  // "Ln" stands for the observation of shot n
    };
    // Each code is read as words. A word naming the open figure continues it, another name ends
    // it, and "begin" or "BEG" in any case opens an uppercase figure. PC, PT, PRC, C3, START and
    // RT with an argument add commands, and CLO/CLOSE or END close or end the figure. A code that
    // fits none of these ends the figure and is written whole. A 30-character figure name is cut
    // to 29.
    const Case cases[] = {
        {"begin and continue", {"BEG A", "A", "a"}, {"BEG A", "L1\"A\"", "L2\"A\"", "L3\"a\""}},
        {"lower case", {"begin a", "A e"}, {"BEG A", "L1\"A\"", "L2\"A\"", "END"}},
        {"no figure open", {"A"}, {"L1\"A\""}},
        {"close", {"BEG A", "CLO A", "A"}, {"BEG A", "L1\"A\"", "L2\"A\"", "CLOSE", "L3\"A\""}},
        {"begin without a name", {"BEG A", "B"}, {"BEG A", "L1\"A\"", "END", "L2\"B\""}},
        {"point command",
         {"BEG A", "PC A", "PT", "A PRC", "C3 A"},
         {"BEG A", "L1\"A\"", "PC", "L2\"A\"", "END", "L3\"PT\"", "CONT A", "PRC", "L4\"A\"", "C3",
          "L5\"A\""}},
        {"start", {"BEG A", "A START"}, {"BEG A", "L1\"A\"", "START A", "L2\"A\""}},
        {"rt", {"BEG A", "A RT 2.5"}, {"BEG A", "L1\"A\"", "L2\"A\"", "RT 2.5"}},
        {"rt without argument", {"BEG A", "A RT"}, {"BEG A", "L1\"A\"", "END", "L2\"A RT\""}},
        {"two point commands", {"BEG A", "A PC PT"}, {"BEG A", "L1\"A\"", "END", "L2\"A PC PT\""}},
        {"three commands", {"BEG A", "A B C E"}, {"BEG A", "L1\"A\"", "END", "L2\"A B C E\""}},
        {"another open figure",
         {"BEG WALL", "BEG KERB", "WALL", "WALL PC"},
         {"BEG WALL", "L1\"WALL\"", "BEG KERB", "L2\"KERB\"", "CONT WALL", "L3\"WALL\"", "PC",
          "L4\"WALL\""}},
        {"switch with a command",
         {"BEG WALL", "BEG KERB", "PC WALL"},
         {"BEG WALL", "L1\"WALL\"", "BEG KERB", "L2\"KERB\"", "CONT WALL", "PC", "L3\"WALL\""}},
        {"a keyword is no figure name",
         {"BEG A", "BEG B"},
         {"BEG A", "L1\"A\"", "END", "L2\"BEG B\""}},
        {"unknown figure", {"BEG A", "X Y"}, {"BEG A", "L1\"A\"", "END", "L2\"X Y\""}},
        // The point command of the shot comes before the figure ends on it,
        // each command on its own line and the observation written once.
        {"end with a point command",
         {"BEG A", "A PT END"},
         {"BEG A", "L1\"A\"", "PT", "L2\"A\"", "END"}},
        {"close with a point command",
         {"BEG A", "A PC CLOSE", "A"},
         {"BEG A", "L1\"A\"", "PC", "L2\"A\"", "CLOSE", "L3\"A\""}},
        {"end with rt", {"BEG A", "A END RT 2"}, {"BEG A", "L1\"A\"", "L2\"A\"", "RT 2", "END"}},
        {"many words",
         {"BEG ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "a b c d e f g h i j k l m n o p q"},
         {"BEG ABCDEFGHIJKLMNOPQRSTUVWXYZ012", "L1\"ABCDEFGHIJKLMNOPQRSTUVWXYZ012\"", "END",
          "L2\"a b c d e f g h i j k l m n o p q\""}},
    };
    const Criteria criteria(0, 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        JobKeeper job;
        std::vector<SurveyRecord> records;
        for (std::size_t i = 0; i < c.codes.size(); ++i) {
            records.push_back(
                shot(LV_SC_SS, std::to_string(i + 1).c_str(), 1.0, 2.0, 3.0, 0.0, c.codes[i]));
        }
        fill(job, records);
        // Every shot has rod height 0, so the expected output always starts with a single PRISM
        // line.
        std::vector<std::string> expected = {"PRISM 0.0000"};
        for (std::string line : c.lines) {
            // No literal expected line begins with 'L', so only the observation placeholders are
            // expanded. For example "L2\"A\"" takes "2" before the quote and becomes "FC1 VA 2
            // 1.0000 3.0000 2.0000 \"A\"". The angle 1, distance 3 and vertical angle 2 are
            // written in that order.
            if (line[0] == 'L') {
                line = "FC1 VA " + line.substr(1, line.find('"') - 1) + " 1.0000 3.0000 2.0000 " +
                       line.substr(line.find('"'));
            }
            expected.push_back(line);
        }
        EXPECT_EQ(exportFbk(job, dir), expected);
    }
}

TEST(Fbk, FiguresStartAfreshWithEachExport) {
    TempDir dir;
    JobKeeper first;
    fill(first, {shot(LV_SC_SS, "1", 1, 2, 3, 0, "BEG A")});
    // This export leaves figure A open at its end.
    exportFbk(first, dir);
    JobKeeper second(1);
    fill(second, {shot(LV_SC_SS, "2", 1, 2, 3, 0, "A")});
    // The second job's "A" gets neither BEG nor CONT, so no open figure carried over from the
    // first export.
    EXPECT_EQ(exportFbk(second, dir),
              (std::vector<std::string>{"PRISM 0.0000", "FC1 VA 2 1.0000 3.0000 2.0000 \"A\""}));
}

// The line work a plan draws: the figures of the field book, point by point.
TEST(Fbk, ShotFiguresFollowTheFieldBook) {
    JobKeeper job;
    fill(job, {
                  station("1", "2", 1.54, 0.0),
                  shot(LV_SC_SS, "3", 10.0, 90.0, 20.0, 0.0, "BEG fence"),
                  shot(LV_SC_SS, "4", 11.0, 90.0, 21.0, 0.0, "fence"),
                  shot(LV_SC_SS, "5", 12.0, 90.0, 22.0, 0.0, "TREE"),  // ends FENCE
                  comment("B KERB line"),
                  shot(LV_SC_SS, "6", 13.0, 90.0, 23.0, 0.0, "KERB"),
                  shot(LV_SC_SS, "7", 14.0, 90.0, 24.0, 0.0, "fence"),  // continues FENCE
                  withStatus(shot(LV_SC_SS, "8", 1, 2, 3, 0, "KERB"), LV_STATUS_DELETED),
                  shot(LV_SC_CP, "9", 15.0, 90.0, 25.0, 0.0, "KERB CLOSE"),
                  shot(LV_SC_SS, "10", 16.0, 90.0, 26.0, 0.0, "PC BEG WALL"),
                  shot(LV_SC_SS, "11", 17.0, 90.0, 27.0, 0.0, "WALL END"),
              });
    const int count = 11;
    std::vector<int> figures(count, -1);
    std::vector<int> flags(count, -1);
    // One entry per record, station included: a figure number starting at 1, or 0 for none. Flags
    // are 1 for a line start, 2 for a line end and 4 for a close. The comment, TREE and the
    // deleted shot all get 0 for both. The return value counts the figures.
    EXPECT_EQ(LinvaleDll_ShotFigures(job.slot(), count, figures.data(), flags.data()), 3);
    // FENCE 1, KERB 2, WALL 3.
    EXPECT_EQ(figures, (std::vector<int>{0, 1, 1, 0, 0, 2, 1, 0, 2, 3, 3}));
    // TREE ends the FENCE line after 4; FENCE goes on from 7 as a new line.
    EXPECT_EQ(flags, (std::vector<int>{0, 1, 2, 0, 0, 1, 1, 0, 4, 1, 2}));
    // A zero count, or a null figures array, yields 0 figures.
    EXPECT_EQ(LinvaleDll_ShotFigures(job.slot(), 0, figures.data(), flags.data()), 0);
    EXPECT_EQ(LinvaleDll_ShotFigures(job.slot(), count, nullptr, flags.data()), 0);
}

TEST(FieldBooks, FailuresLeaveTheExistingFileAsItWas) {
    JobKeeper job;
    std::vector<SurveyRecord> records;
    // Three thousand shots whose rod heights alternate between 1 and 0 give an output far larger
    // than the 16 KiB limit set below.
    for (int i = 1; i <= 3000; ++i) {
        records.push_back(shot(LV_SC_SS, std::to_string(i).c_str(), 1, 2, 3, i % 2, "CODE"));
    }
    fill(job, records);
    const JobSettings settings = test::metreDegrees();
    for (const bool tds : {true, false}) {
        SCOPED_TRACE(tds ? "TDS" : "FBK");
        TempDir dir;
        auto run = [&](const std::filesystem::path& path) {
            int status = 99;
            if (tds) {
                ExportToTDS(&settings, path.c_str(), job.slot(), nullptr, &status);
            } else {
                // The field book also runs with null options and a null, empty table.
                ExportToSoftFBK(&settings, path.c_str(), job.slot(), nullptr, nullptr, nullptr, 0,
                                &status);
            }
            return status;
        };
        // A path inside a directory that does not exist fails with -2 before any file appears.
        EXPECT_EQ(run(dir / "missing" / "out.txt"), -2);
        const auto path = dir / "out.txt";
        test::writeFile(path, "the only copy\r\n");
        {
            // The size limit lasts only for this block. An export that exceeds it fails with -3.
            const test::FileSizeLimit limit(16 * 1024);
            EXPECT_EQ(run(path), -3);
        }
        // The failed export leaves the earlier contents intact and leaves no second file behind in
        // the directory.
        EXPECT_EQ(test::readFile(path), "the only copy\r\n");
        EXPECT_EQ(filesIn(dir.path()), 1u);
        // Once the limit is lifted, the same path is overwritten successfully.
        EXPECT_EQ(run(path), 0);
    }
}

}  // namespace
}  // namespace linvale
