/*
 * Tests the calc command and the calculation that import and dump run. Each test writes kJob into
 * a fresh folder. In that job, a station on point 1 shoots point 3 and then point 2 again, landing
 * 0.5 north of where the MP record put it. This duplicate brings up the dialog, so each
 * --duplicates policy, the terminal prompt, the table and dump output, the saved job and the
 * calculation log can all be checked.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "cli_run.h"
#include "linvale/test/scratch.h"

namespace linvale::cli {
namespace {

namespace fs = std::filesystem;

// A job with a station, two shots and a point measured twice with other
// coordinates (a duplicate).
constexpr const char* kJob =
    "CO,Quarn RAW data format V2.00\r\n"
    "CO,Dist Units: Metres\r\nCO,Angle Units: Degrees\r\nCO,Zero azimuth: North\r\n"
    "CO,Zero VA: Zenith\r\nCO,Coord Order: NEZ\r\nCO,HA Raw data: Azimuth\r\n"
    "CO,Sea Level Adjustment: Off\r\nCO,Scale Adjustment: Off\r\n"
    "CO,Scale Factor: 1.00000000\r\nCO,C & R Adjustment: Off\r\n"
    "CO,C & R Coefficient: 0.1320\r\n"
    "MP,1,,1000.0000,1000.0000,100.0000,CTRL\r\n"
    "MP,2,,1100.0000,1000.0000,100.0000,CTRL\r\n"
    "ST,1,,2,,1.5000,0.00000,0.00000\r\n"
    "SS,3,1.5000,100.0000,90.00000,90.00000,,A\r\n"
    "SS,2,1.5000,100.5000,0.00000,90.00000,,B\r\n";

class CalcCli : public ::testing::Test {
  protected:
    // Binary mode keeps the CR LF line ends exactly as written in kJob.
    void SetUp() override { std::ofstream(m_dir / "job.lvj", std::ios::binary) << kJob; }

    std::string path(const char* name) const { return (m_dir / name).string(); }

    // `terminal` lets a test have the tool read its answers from `input`.
    static Result cli(const std::vector<std::string>& args, const std::string& input = "",
                      bool terminal = false) {
        return runCli(args, input, terminal);
    }
    // Splits on '\n' only.
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            out.push_back(line);
        }
        return out;
    }
    static std::string readFile(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    test::TempDir m_dir;
};

TEST_F(CalcCli, TableAndDumpAfterTheCalculation) {
    const Result r = cli({"calc", path("job.lvj"), "--table", "--dump", "--duplicates", "keep",
                          "--log", path("reproc.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto out = lines(r.out);
    // The table holds points 1, 2 and 3. The dump holds the title comment and the five records of
    // kJob.
    ASSERT_EQ(out.size(), 3u + 6u) << "three points, then the title comment and 5 records";
    EXPECT_EQ(
        out[0],
        R"({"name": "1", "id": "", "N": 1000, "E": 1000, "Z": 100, "type": 8, "code": "CTRL"})");
    // Point 3 is shot from station 1 at (1000, 1000): 100 at azimuth 90 with a zenith angle of 90
    // lands at N 1000, E 1100. Instrument and target heights are both 1.5, so Z stays 100. Type 2
    // for the shot and 8 for the MP point match those records' SC values.
    EXPECT_EQ(out[2].substr(0, 40), R"({"name": "3", "id": "", "N": 1000, "E": )");
    EXPECT_NE(out[2].find(R"("Z": 100, "type": 2, "code": "A"})"), std::string::npos);
    EXPECT_NE(out[3 + 4].find(R"("Northing": 1000, "Easting": 1100)"), std::string::npos);
    const std::string log = readFile(path("reproc.txt"));
    // The log names the duplicate and the action the keep policy took, each line ending in CR LF.
    EXPECT_NE(log.find("    Duplicate point name: 2\r\n"
                       "    Action: Keep old coordinates; discard new ones.\r\n"),
              std::string::npos);
}

TEST_F(CalcCli, DuplicatePolicies) {
    struct Case {
        const char* policy;
        int status;
        // For a passing case this is a fragment expected in the table; for a failing case it is
        // the whole of standard error.
        const char* point2North;  // in the table, or the error
    };
    // replace takes the shot's N 1100.5, while keep stays at 1100 (the trailing comma stops it
    // matching 1100.5). rename puts the new coordinates under NEW. Renaming to the existing name
    // 1, or to "0", is refused, and the command fails with the dialog's message and no output.
    // abort still exits 0, with point 3 in the table.
    const Case cases[] = {
        {"replace", 0, R"("name": "2", "id": "", "N": 1100.5)"},
        {"keep", 0, R"("name": "2", "id": "", "N": 1100,)"},
        {"rename:NEW", 0, R"("name": "NEW", "id": "", "N": 1100.5)"},
        {"rename:1", 1, "linvale-cli: error: Point name already exists\n"},
        {"rename:0", 1, "linvale-cli: error: Invalid Point Name\n"},
        {"abort", 0, R"("name": "3")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.policy);
        const Result r = cli({"calc", path("job.lvj"), "--table", "--duplicates", c.policy, "--log",
                              path("reproc.txt")});
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status == 0) {
            EXPECT_NE(r.out.find(c.point2North), std::string::npos) << r.out;
        } else {
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, c.point2North);
        }
    }
    // An unknown policy is a usage error with status 2.
    const Result bad = cli({"calc", path("job.lvj"), "--duplicates", "later"});
    EXPECT_EQ(bad.status, 2);
    // "ask" is a usage error when standard input is not a terminal.
    const Result noTerminal = cli({"calc", path("job.lvj"), "--duplicates", "ask"});
    EXPECT_EQ(noTerminal.status, 2) << "asking needs a terminal";
}

TEST_F(CalcCli, AskOnTheTerminal) {
    // A refused rename, then a good one.
    const Result r = cli({"calc", path("job.lvj"), "--table", "--log", path("reproc.txt")},
                         "2 1\n2 NEW\n", true);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Linvale has detected a duplicate record:"), std::string::npos);
    // The choices, one marked as preselected (which one depends on what this
    // process chose before).
    EXPECT_NE(r.err.find("1. Discard old coordinates.  Replace with new coordinates.\n"),
              std::string::npos);
    EXPECT_NE(r.err.find("\n *"), std::string::npos);
    // The first answer, "2 1", asks to rename to 1, a name that already exists; the prompt then
    // repeats and "2 NEW" passes.
    EXPECT_NE(r.err.find("Linvale Error: Point name already exists"), std::string::npos);
    EXPECT_NE(r.out.find(R"("name": "NEW")"), std::string::npos);
}

TEST_F(CalcCli, SavesTheCalculatedJobAndReportsLogFailures) {
    // -o saves the job after the calculation, and the station line comes out as it was read.
    const Result saved = cli({"calc", path("job.lvj"), "-o", path("out.lvj"), "--duplicates",
                              "keep", "--log", path("reproc.txt")});
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_NE(readFile(path("out.lvj")).find("ST,1,,2,,1.5000,0.00000,0.00000\r\n"),
              std::string::npos);

    // A log in a folder that does not exist fails the command with the library code, and the table
    // is not printed.
    const Result failed = cli({"calc", path("job.lvj"), "--table", "--duplicates", "keep", "--log",
                               path("missing/reproc.txt")});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, "");
    EXPECT_EQ(failed.err, "linvale-cli: error: cannot write the calculation log '" +
                              path("missing/reproc.txt") + "' (code -12)\n");
}

TEST_F(CalcCli, ImportCalculatesUnlessAskedNot) {
    const std::string raw = path("job.lvj");
    // import calculates by default, so --table prints the 3 points and the log is written.
    Result r = cli({"import", raw, "--format", "raw", "-o", path("a.lvj"), "--table",
                    "--duplicates", "keep", "--log", path("import-log.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines(r.out).size(), 3u);
    EXPECT_TRUE(fs::exists(path("import-log.txt")));
    // --no-calc skips the calculation, so the log named by --log is never created.
    r = cli({"import", raw, "--format", "raw", "-o", path("b.lvj"), "--no-calc", "--log",
             path("none.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(path("none.txt")));

    // dump --calc prints the records after the calculation, with point 3's coordinates filled in.
    r = cli({"dump", raw, "--calc", "--duplicates", "replace"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(
        r.out.find(
            R"("PtNum": "3", "PtNumId": "", "OrigPtNum": "", "HA": 90, "VA": 90, "SD": 100, "Northing": 1000, "Easting": 1100)"),
        std::string::npos);
}

}  // namespace
}  // namespace linvale::cli
