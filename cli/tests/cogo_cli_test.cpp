/*
 * Runs the cogo subcommand against a small job file that SetUp writes into a temporary folder
 * before each test. The fixture adds the command name and job path in front of each argument list
 * and `--display decimal` after it, so every angle text is printed in one known format. Results
 * are checked by looking for fragments of the JSON output, so field order outside a fragment is
 * not pinned. Refusals are checked by exit status and a piece of the error text. One test reads
 * back a job it has written and runs a second command on it.
 */
#include <gtest/gtest.h>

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

// Two control points 100 north of each other, a station and a comment.
constexpr const char* kJob =
    "CO,Quarn RAW data format V2.00\r\n"
    "CO,Dist Units: Metres\r\nCO,Angle Units: Degrees\r\nCO,Zero azimuth: North\r\n"
    "CO,Coord Order: NEZ\r\nCO,C & R Adjustment: Off\r\n"
    "CO,Site notes\r\n"
    "MP,1,,1000.0000,1000.0000,100.0000,CTRL\r\n"
    "MP,2,,1100.0000,1000.0000,101.0000,CTRL\r\n"
    "ST,1,,2,,1.5000,0.00000,0.00000\r\n";

class CogoCli : public ::testing::Test {
  protected:
    // Written in binary mode so the CRLF line ends of kJob reach the file unchanged.
    void SetUp() override { std::ofstream(path("job.lvj"), std::ios::binary) << kJob; }
    std::string path(const char* name) const { return (m_dir.path() / name).string(); }

    // Takes the arguments by value, so the inserted command and the appended display option change
    // only this copy and never the caller's case table.
    Result cogo(std::vector<std::string> args) const {
        args.insert(args.begin(), {"cogo", path("job.lvj")});
        args.push_back("--display");
        args.push_back("decimal");
        return runCli(args);
    }
    // Substring match, so each assertion pins only the fragment it names and ignores the rest of
    // the line.
    static bool has(const std::string& text, const std::string& piece) {
        return text.find(piece) != std::string::npos;
    }

    test::TempDir m_dir;
};

TEST_F(CogoCli, InverseAndItsTexts) {
    // Point 2 is 100 north of point 1 and 1 higher (1100 vs 1000 N, 101 vs 100 Z), so the inverse
    // gives hd 100, vd 1 and an azimuth of 0.
    Result r = cogo({"inverse", "--base", "1", "--second", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "\"caption\": \"1 -> 2\"")) << r.out;
    EXPECT_TRUE(has(r.out, "\"angle_text\": \"0\\u00b0 0' 0\\\"\"")) << r.out;
    EXPECT_TRUE(has(r.out, "\"hd\": 100, \"hd_text\": \"100.0000\", \"vd\": 1,")) << r.out;
    // Due north as a bearing: quadrant 4, 0 degrees. A name the job does not
    // hold takes its typed coordinates; without them there is no result.
    r = cogo({"inverse", "--base", "2", "--second", "x", "--second-n", "1100.01", "--second-e",
              "1000.01", "--notation", "bearing"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The typed name x is reported upper-cased as X, and found is false because the job holds no
    // such point.
    EXPECT_TRUE(has(r.out, "\"name\": \"X\", \"found\": false")) << r.out;
    EXPECT_TRUE(has(r.out, "\"angle\": 0,")) << "points closer than 0.017: direction 0";
    // An unknown name with no typed coordinates still exits 0 and prints null fields rather than
    // failing.
    r = cogo({"inverse", "--base", "1", "--second", "nowhere"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "\"caption\": null, \"angle\": null")) << r.out;
}

TEST_F(CogoCli, DirectionDistanceAppendsAPointUsableAtOnce) {
    // From point 1 at N1000 E1000 Z100, a direction of 90 with hd 10 and vd -1 puts the new point
    // at N1000 E1010 Z99; the name ip7 is stored upper-cased.
    Result r = cogo({"direction-distance", "--base", "1", "--angle", "90", "--hd", "10", "--vd",
                     "-1", "--name", "ip7", "--code", "IP", "--append", "-o", path("out.lvj")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "\"result\": {\"N\": 1000")) << r.out;
    EXPECT_TRUE(has(r.out,
                    "\"Notes\": \"Pt=1, N=1000.0000, E=1000.0000, Z=100.0000, "
                    "Angle=90d 0' 0\\\", HD=10.0000, VD=-1.0000\""))
        << r.out;
    std::ifstream saved(path("out.lvj"), std::ios::binary);
    std::stringstream text;
    text << saved.rdbuf();
    EXPECT_TRUE(has(text.str(), "CO,COGO: Point Direction Distance\r\n")) << text.str();
    EXPECT_TRUE(has(text.str(), "CC,IP7,")) << text.str();

    // The point is in the written job: found by name, and its name is taken.
    const std::vector<std::string> again = {"cogo",   path("out.lvj"), "inverse",
                                            "--base", "IP7",           "--second",
                                            "1",      "--display",     "decimal"};
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    // Calls run with the streams directly instead of cogo(), because the fixture would point at
    // job.lvj and not at the written out.lvj.
    ASSERT_EQ(run(again, in, out, err, false), 0) << err.str();
    EXPECT_TRUE(has(out.str(), "\"hd\": 10,")) << out.str();
    EXPECT_TRUE(has(out.str(), "\"vd\": 1,")) << out.str();

    // Point 2 already exists in the job, so the append is refused with status 1, nothing on
    // standard output and two error lines.
    r = cogo({"direction-distance", "--base", "1", "--angle", "90", "--hd", "10", "--name", "2",
              "--append"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "linvale-cli: Point \"2\" already exists. Please specify different point name.\n"
              "linvale-cli: error: nothing appended\n");
}

TEST_F(CogoCli, IntersectionsAndTheirSolutions) {
    // A north line 5 east of point 1 meets a circle of 5 about point 1 once.
    Result r = cogo({"intersect", "--p1", "1", "--value1", "0", "--offset1", "5", "--mode2", "dist",
                     "--p2", "1", "--value2", "5"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "\"offset\": 5,")) << r.out;
    // Two circles of 60 about points 100 apart: A to the left of 1 -> 2.
    r = cogo({"intersect", "--mode1", "dist", "--p1", "1", "--value1", "60", "--mode2", "dist",
              "--p2", "2", "--value2", "60", "--solution", "B", "--name", "X4"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "\"solutions\": [{\"N\": 1050, \"E\": 966.83375")) << r.out;
    EXPECT_TRUE(has(r.out, "\"solution\": \"B\", \"result\": {\"N\": 1050, \"E\": 1033.16"))
        << r.out;
    EXPECT_TRUE(has(r.out, "\"create\": true")) << r.out;
    // Parallel lines: no solution, nothing to create; B does not exist.
    r = cogo({"intersect", "--p1", "1", "--value1", "0", "--p2", "2", "--value2", "180",
              "--offset2", "-3", "--name", "Y"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "\"solutions\": [], \"solution\": null, \"result\": null")) << r.out;
    EXPECT_TRUE(has(r.out, "\"create\": false, \"records\": []")) << r.out;
    EXPECT_TRUE(has(r.out, "\"offset\": -3,")) << "a negative offset takes the other side";
    // Asking for solution B when there is none is a failure with status 1, not a usage error.
    r = cogo({"intersect", "--p1", "1", "--value1", "0", "--p2", "2", "--value2", "180",
              "--solution", "B"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, "there is no solution B")) << r.err;
}

TEST_F(CogoCli, RefusedInput) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    // Status 2 marks a refusal of the arguments themselves, while status 1 marks valid arguments
    // that cannot be carried out, such as @1 naming a record that holds no point.
    const Case cases[] = {
        {{"inverse", "--base", "1", "--second", "2", "--append"}, 2, "stores nothing"},
        {{"inverse", "--base", "@1", "--second", "2"}, 1, "record 1 holds no point"},
        {{"inverse", "--base", "@0", "--second", "2"}, 2, "bad record"},
        {{"direction-distance", "--base", "1", "--angle", "45x", "--hd", "1"}, 2, "bad direction"},
        {{"direction-distance", "--base", "1", "--angle", "1.2.3", "--hd", "1"},
         2,
         "bad direction"},
        {{"direction-distance", "--base", "1", "--angle", "45", "--hd", "1e3"}, 2, "bad distance"},
        {{"direction-distance", "--base", "1", "--angle", "45", "--hd", "1", "--vd", "1", "--z",
          "5"},
         2,
         "--z"},
        {{"bisect", "--base", "1"}, 2, "unknown tool"},
    };
    // Every refusal, whatever its status, must leave standard output empty.
    for (const Case& c : cases) {
        const Result r = cogo(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << r.err;
        EXPECT_TRUE(has(r.err, c.message)) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
}  // namespace linvale::cli
