// linvale-cli with the field-software databases: import, dump and export
// through the program's routes, and the library's exports without a job.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "cli_run.h"
#include "linvale/test/scratch.h"

namespace linvale::cli::test {
namespace {

namespace fs = std::filesystem;

// Exercises the raptordb subcommands of linvale-cli: add a coordinate file to a database, read it
// back as raw text, describe it and count it. It also covers the import, export and dump routes
// for the raptora and raptorb formats. Each test works in its own temporary folder, which the
// machine hive also names as the program folder, with a fixed clock so downloaded dates are
// stable. records turns a database back into raw lines with fixed units, so point records can be
// compared exactly. Failing runs are checked for their exact text and code, and for leaving no
// output behind.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// This is the error expected for a database the library cannot read, such as the damaged one
// below.
constexpr const char* kIncomplete =
    "linvale-cli: error: Incomplete RaptorA/RaptorB Database file. Please see the Appendix of "
    "the RaptorA or RaptorB Reference Manual for more information. (code -13)\n";

class RaptorDbCli : public ::testing::Test {
  protected:
    // The temporary files of the conversions go to the program's folder,
    // one of this test's own.
    RaptorDbCli() {
        std::ofstream(m_dir / "machine.reg", std::ios::binary)
            << "Windows Registry Editor Version 5.00\r\n\r\n"
               "[Software\\Quarn\\Linvale\\Dir]\r\n\"App\"=\""
            << m_dir.path().string() << "\"\r\n";
    }
    std::string path(std::string_view name) const { return (m_dir / name).string(); }
    static Result cli(const std::vector<std::string>& args) { return runCli(args); }
    // A success says at most what it read and wrote.
    static void ok(const std::vector<std::string>& args) {
        const Result r = cli(args);
        EXPECT_EQ(r.status, kExitOk) << r.err;
        // A run that succeeds but prints error text on standard error still fails here.
        EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
    }
    // The database's lines as raw text, without its fifteen header lines.
    std::vector<std::string> records(const std::string& db) {
        const std::string raw = path("check.raw");
        // Fixed metres, degrees and nez order keep the lines the same whatever units the database
        // holds. check.raw is overwritten on each call.
        ok({"raptordb", "raw", db, "-o", raw, "--dist", "M", "--angle", "D", "--order", "nez"});
        std::vector<std::string> lines;
        std::istringstream in(readFile(raw));
        for (std::string line; std::getline(in, line);) {
            // Each line must end in CR before the LF that getline strips. The CR is dropped before
            // the line is stored.
            EXPECT_TRUE(!line.empty() && line.back() == '\r') << line;
            line.pop_back();
            lines.push_back(line);
        }
        // With 15 lines or fewer the list is empty, so a header-only database compares as having
        // no records.
        return lines.size() > 15 ? std::vector<std::string>(lines.begin() + 15, lines.end())
                                 : std::vector<std::string>{};
    }
    std::string writeCoords(std::string_view name, std::string_view text) {
        std::ofstream(m_dir / name, std::ios::binary) << text;
        return path(name);
    }

    linvale::test::TempDir m_dir;
    linvale::test::ScopedEnv m_env{{"LINVALE_MACHINE_HIVE", (m_dir / "machine.reg").c_str()},
                                   {"LINVALE_USER_HIVE", (m_dir / "user.reg").c_str()},
                                   {"SOURCE_DATE_EPOCH", "0"},
                                   {"TZ", "UTC"}};
};

TEST_F(RaptorDbCli, AddRawDescribeAndCount) {
    // Fields may be split by spaces or commas. X,1,2 is not read as a point and comes back as a CO
    // line.
    const std::string coords =
        writeCoords("pts.txt", "1 ID1 10 20 30 PEG\r\n2,,11,21,,\r\nX,1,2\r\n");
    // --with-id takes the second field as the point's ID, so ID1 lands in the third raw field.
    // SITE.DBM, SITE and SITE.dbm all name the same database in the calls below.
    ok({"raptordb", "add", coords, "-o", path("SITE.DBM"), "--with-id", "--model", "raptora",
        "--dist", "M"});
    // The empty elevation of point 2 stays empty after an add.
    EXPECT_EQ(records(path("SITE")),
              (std::vector<std::string>{"UP,1,ID1,10.0000,20.0000,30.0000,PEG",
                                        "UP,2,,11.0000,21.0000,,", "CO,X,1,2"}));
    const Result count = cli({"raptordb", "count", path("SITE.dbm")});
    EXPECT_EQ(count.out, "4\n");
    ok({"raptordb", "describe", path("SITE"), "--client", "Council"});
    // A 40-character description is cut to 32, as the raw header below shows.
    ok({"raptordb", "describe", path("SITE"), "--description", std::string(40, 'D')});
    const std::string raw = path("site.raw");
    ok({"raptordb", "raw", path("SITE.DBM"), "-o", raw});
    const std::string text = readFile(raw);
    // rfind from position 0 returning 0 is a starts-with check. The second header line is the
    // database path without extension.
    EXPECT_EQ(text.rfind("CO,Quarn RAW data format V2.00\r\nCO," + path("SITE") +
                             "\r\nCO,Description: " + std::string(32, 'D') +
                             "\r\nCO,Client: Council\r\nCO,Comments: \r\n"
                             "CO,Downloaded 01-Jan-1970 00:00:00\r\n",
                         0),
              0u)
        << text;
    // Feet in, metres stored: US feet read back in feet.
    ok({"raptordb", "add", writeCoords("ft.txt", "9 1000 0 0\n"), "-o", path("FT"), "--dist", "F"});
    // Reading back with --dist F reproduces the input 1000 to four decimals, and the given zeros
    // come back as 0.0000 rather than empty.
    ok({"raptordb", "raw", path("FT"), "-o", path("ft.raw"), "--dist", "F"});
    EXPECT_NE(readFile(path("ft.raw")).find("UP,9,,1000.0000,0.0000,0.0000,"), std::string::npos);
}

TEST_F(RaptorDbCli, LibraryCodesAreErrors) {
    struct Case {
        std::vector<std::string> args;
        const char* err;
    };
    // A stray PART.DBC makes the add to PART fail with -9 and leaves no PART.DBM.
    std::ofstream(m_dir / "PART.DBC") << "x";
    const Case cases[] = {
        {{"raptordb", "raw", path("NONE"), "-o", path("none.raw")},
         "linvale-cli: error: the database cannot be opened (code -8)\n"},
        {{"raptordb", "add", path("missing.txt"), "-o", path("NEW")},
         "linvale-cli: error: the coordinate file cannot be opened (code -1)\n"},
        {{"raptordb", "add", writeCoords("p.txt", "1,1,1,1\n"), "-o", path("PART")},
         "linvale-cli: error: the database cannot be opened or created (code -9)\n"},
        {{"raptordb", "describe", path("NONE")},
         "linvale-cli: error: the database cannot be opened (code -8)\n"},
    };
    // Each failure prints only its error and nothing on standard output. The subcommand is shown
    // when a case fails.
    for (const Case& c : cases) {
        const Result r = cli(c.args);
        EXPECT_EQ(r.status, kExitFailed) << c.args[1];
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(fs::exists(path("none.raw")));
    EXPECT_FALSE(fs::exists(path("PART.DBM")));
    // count of a missing database prints 0 rather than failing.
    EXPECT_EQ(cli({"raptordb", "count", path("NONE")}).out, "0\n");
    // An unknown subcommand and an unknown --model value are usage errors, not library codes.
    EXPECT_EQ(cli({"raptordb", "bogus", path("NONE")}).status, kExitUsage);
    EXPECT_EQ(cli({"raptordb", "add", path("p.txt"), "-o", path("X"), "--model", "c"}).status,
              kExitUsage);
}

TEST_F(RaptorDbCli, ExportImportAndDumpRoundTrip) {
    const std::string raw = writeCoords("in.raw",
                                        "CO,Quarn RAW data format V2.00\r\n"
                                        "CO,Dist Units: Metres\r\n"
                                        "CO,Angle Units: Degrees\r\n"
                                        "MP,1,,1000.0000,2000.0000,100.0000,CONTROL\r\n"
                                        "UP,2,,1010.5000,2020.2500,,\r\n"
                                        "UP,3,,5.0000,6.0000,7.0000,\r\n");
    const std::string job = path("in.lvj");
    // The raw file is first imported into a job, which is then exported as a raptorb database.
    ok({"import", raw, "--format", "raw", "-o", job, "--dist", "M", "--angle", "D"});
    ok({"export", job, "--format", "raptorb", "-o", path("OUT.dbm")});
    // The database is written as OUT.dbm but read as OUT.DBM, so the file name is upper-cased.
    EXPECT_EQ(readFile(path("OUT.DBM")).substr(2, 2), std::string("\x02\x00", 2));
    // Point 2's missing elevation comes back as 0.0000 after a job export, unlike after an add
    // from a coordinate file.
    EXPECT_EQ(records(path("OUT")),
              (std::vector<std::string>{"UP,1,,1000.0000,2000.0000,100.0000,CONTROL",
                                        "UP,2,,1010.5000,2020.2500,0.0000,",
                                        "UP,3,,5.0000,6.0000,7.0000,"}));
    // A selection goes through the job export and adds to the database.
    ok({"export", job, "--format", "raptora", "-o", path("OUT.dbm"), "--records", "4"});
    // With --records 4, the earlier point 3 line is marked with a star and a new point 3 line is
    // appended, giving four lines.
    const std::vector<std::string> replaced = records(path("OUT"));
    ASSERT_EQ(replaced.size(), 4u);
    EXPECT_EQ(replaced[2], "*UP,3,,5.0000,6.0000,7.0000,") << "the unreferenced record is replaced";
    EXPECT_EQ(replaced[3], "UP,3,,5.0000,6.0000,7.0000,");

    const std::string back = path("back.lvj");
    // The import writes back.raw beside the job, and that file must hold point 3.
    ok({"import", path("OUT.DBM"), "--format", "raptora", "-o", back, "--dist", "M", "--no-calc"});
    EXPECT_TRUE(fs::exists(back));
    EXPECT_NE(readFile(path("back.raw")).find("\r\nUP,3,,5.0000,6.0000,7.0000,\r\n"),
              std::string::npos);
    // dump reads the database from its name without extension.
    const Result dump = cli({"dump", path("OUT"), "--format", "raptorb", "--dist", "M"});
    EXPECT_EQ(dump.status, kExitOk) << dump.err;
    EXPECT_NE(dump.out.find("\"PtNum\": \"2\""), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("\"Northing\": 1010.5"), std::string::npos) << dump.out;
}

TEST_F(RaptorDbCli, DamagedDatabaseFailsTheImportAndLeavesNothing) {
    // Both files are filled with 3000 bytes of 0x01, which the library rejects as incomplete.
    std::ofstream(m_dir / "BAD.DBM", std::ios::binary) << std::string(3000, '\x01');
    std::ofstream(m_dir / "BAD.DBC", std::ios::binary) << std::string(3000, '\x01');
    const Result r = cli({"import", path("BAD.DBM"), "--format", "raptorb", "-o", path("bad.lvj")});
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_EQ(r.err, kIncomplete);
    // A failed import writes neither the job nor its raw file.
    EXPECT_FALSE(fs::exists(path("bad.lvj")));
    EXPECT_FALSE(fs::exists(path("bad.raw")));
    // nothing.lvj does not exist, so the export fails. Only the status is checked.
    const Result export_ =
        cli({"export", path("nothing.lvj"), "--format", "raptora", "-o", path("BAD.DBM")});
    EXPECT_EQ(export_.status, kExitFailed);
}

}  // namespace
}  // namespace linvale::cli::test
