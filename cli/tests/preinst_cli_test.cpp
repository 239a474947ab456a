// linvale-cli with the pre-installed sets: export of a job into a set and
// import of the set back, as the program's routes do them, and the
// refusals with their texts and codes.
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

// Drives linvale-cli through whole export, import and dump runs against the pre-installed set
// format, each test in its own temporary folder. The fixture's machine hive names app as the
// program folder, and the tests check that no LVJ~~TMP.TMP is left there. The clock is fixed so
// dated output can be matched. job writes a raw file with three points and a note, then imports it
// with the given unit options, so every test starts from a real job. The tests check set files by
// name and size, and failures by their exact error text and code.
class PreInstalledCli : public ::testing::Test {
  protected:
    PreInstalledCli() {
        std::ofstream(m_dir / "machine.reg", std::ios::binary)
            << "Windows Registry Editor Version 5.00\r\n\r\n"
               "[Software\\Quarn\\Linvale\\Dir]\r\n\"App\"=\""
            << (m_dir / "app").string() << "\"\r\n";
        fs::create_directories(m_dir / "app");
    }
    std::string path(std::string_view name) const { return (m_dir / name).string(); }
    static Result cli(const std::vector<std::string>& args) { return runCli(args); }
    // EXPECT is used so a failed step is reported with its standard error and the test carries on.
    static void ok(const std::vector<std::string>& args) {
        const Result r = cli(args);
        EXPECT_EQ(r.status, kExitOk) << r.err;
    }
    // A job of three points made from raw text.
    std::string job(std::string_view name, const std::vector<std::string>& units) {
        // Record 3 is the CO note. A selection of records 1,2,3 therefore holds only P1 and P2, as
        // the set's size below shows.
        std::ofstream(m_dir / "points.raw", std::ios::binary)
            << "UP,P1,,100.5,200.25,10,TREE\r\nUP,P2,,1,2,3,\r\nCO,a note\r\nUP,P3,,5,6,7,WALL\r\n";
        std::vector<std::string> args = {"import", path("points.raw"), "--format", "raw",
                                         "-o",     path(name)};
        args.insert(args.end(), units.begin(), units.end());
        // A failed import is reported, but the path is still returned.
        ok(args);
        return path(name);
    }

    linvale::test::TempDir m_dir;
    linvale::test::ScopedEnv m_env{{"LINVALE_MACHINE_HIVE", (m_dir / "machine.reg").c_str()},
                                   {"LINVALE_USER_HIVE", (m_dir / "user.reg").c_str()},
                                   {"SOURCE_DATE_EPOCH", "0"},
                                   {"TZ", "UTC"}};
};

TEST_F(PreInstalledCli, AJobGoesIntoASetAndComesBackAsAJob) {
    const std::string site = job("site.lvj", {"--dist", "M"});
    fs::create_directories(m_dir / "cards.2024");
    // The output name road.x.qcd gives a set named ROAD in cards.2024. The file name is cut at its
    // first dot and upper-cased, while the dot in the folder name is left alone.
    ok({"export", site, "--format", "preinst", "-o", path("cards.2024/road.x.qcd"), "--records",
        "1,2,3"});
    for (const char* ext : {".QJB", ".QRW", ".QCD", ".QCP", ".QCC"}) {
        EXPECT_TRUE(fs::exists(m_dir / "cards.2024" / (std::string("ROAD") + ext))) << ext;
    }
    // The size is 16 plus 70 for each stored point, here the two points P1 and P2.
    EXPECT_EQ(fs::file_size(m_dir / "cards.2024" / "ROAD.QCD"), 16u + 2 * 70);
    // A second export of every record updates P1 and P2 and appends P3.
    ok({"export", site, "--format", "preinst", "-o", path("cards.2024/road")});
    // The size grows by only one 70, so P1 and P2 were rewritten in place rather than added again.
    EXPECT_EQ(fs::file_size(m_dir / "cards.2024" / "ROAD.QCD"), 16u + 3 * 70);

    // --dist F is given, yet the dump below shows M, the units the set was written in.
    ok({"import", path("cards.2024/ROAD.QCP"), "--format", "preinst", "-o", path("back.lvj"),
        "--dist", "F", "--no-calc"});
    // The import leaves a raw file beside the job and removes its temporary job file from app.
    EXPECT_TRUE(fs::exists(m_dir / "back.raw"));
    EXPECT_FALSE(fs::exists(m_dir / "app" / "LVJ~~TMP.TMP"));
    const Result dump = cli({"dump", path("back.lvj"), "--settings"});
    ASSERT_EQ(dump.status, kExitOk) << dump.err;
    EXPECT_NE(dump.out.find("\"dist_unit\": \"M\""), std::string::npos) << dump.out;
    for (const char* name : {"\"PtNum\": \"P1\"", "\"PtNum\": \"P3\"", "\"Code\": \"WALL\""}) {
        EXPECT_NE(dump.out.find(name), std::string::npos) << name;
    }
    // SOURCE_DATE_EPOCH 0 with TZ UTC gives this creation date.
    EXPECT_NE(dump.out.find("Created 01-Jan-1970 00:00:00"), std::string::npos);

    // dump reads the set itself and leaves no file.
    const auto files = [this] {
        // Counts every entry under the test folder, files and folders alike.
        return std::distance(fs::recursive_directory_iterator(m_dir.path()),
                             fs::recursive_directory_iterator{});
    };
    const auto before = files();
    // The set is named in lower case with .qjb, while the files on disk are ROAD.* in upper case.
    const Result set = cli({"dump", path("cards.2024/road.qjb"), "--format", "preinst"});
    ASSERT_EQ(set.status, kExitOk) << set.err;
    EXPECT_NE(set.out.find("\"PtNum\": \"P3\""), std::string::npos) << set.out;
    // An unchanged count shows that dump left no file behind.
    EXPECT_EQ(files(), before);
}

TEST_F(PreInstalledCli, RefusalsNameTheirReasonAndWriteNothing) {
    // --angle L makes a job in mils, which the export refuses before writing any set file.
    const std::string mils = job("mils.lvj", {"--angle", "L"});
    Result r = cli({"export", mils, "--format", "preinst", "-o", path("MILS")});
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_EQ(r.err,
              "linvale-cli: error: Conversion failed. Mils 6000 angle units are not supported by "
              "Pre-Installed. (code -18)\n");
    EXPECT_FALSE(fs::exists(m_dir / "MILS.QJB"));

    const std::string metres = job("m.lvj", {"--dist", "M"});
    // The first export creates SET in metres, so the feet job cannot then go into it.
    ok({"export", metres, "--format", "preinst", "-o", path("SET")});
    const std::string feet = job("f.lvj", {"--dist", "F"});
    r = cli({"export", feet, "--format", "preinst", "-o", path("SET")});
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_EQ(r.err,
              "linvale-cli: error: Conversion failed. Distance units in job file do not match "
              "current Linvale distance units. (code -16)\n");

    // No NONE set exists, so the import fails with -13 and writes neither the job nor its raw
    // file.
    r = cli({"import", path("NONE"), "--format", "preinst", "-o", path("none.lvj")});
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_EQ(r.err,
              "linvale-cli: error: Incomplete or invalid VXH Pre-Installed database file. (code "
              "-13)\n");
    EXPECT_FALSE(fs::exists(m_dir / "none.lvj"));
    EXPECT_FALSE(fs::exists(m_dir / "none.raw"));
    {
        // Opening for both reading and writing keeps the file's length and overwrites only its
        // first byte with 1. The program then reports an incompatible version.
        std::fstream qjb(m_dir / "SET.QJB", std::ios::in | std::ios::out | std::ios::binary);
        qjb.write("1", 1);
    }
    r = cli({"import", path("SET.QJB"), "--format", "preinst", "-o", path("old.lvj")});
    EXPECT_EQ(r.err,
              "linvale-cli: error: Incompatible VXH Pre-Installed database file version. (code "
              "-7)\n");
    // The same changed set also refuses an export, with the same code -7 but the export's own
    // text.
    r = cli({"export", metres, "--format", "preinst", "-o", path("SET")});
    EXPECT_EQ(r.err,
              "linvale-cli: error: Export failed. Incompatible database formats. (code -7)\n");
    // The folder nowhere does not exist, so the set cannot be written.
    r = cli({"export", metres, "--format", "preinst", "-o", path("nowhere/SET")});
    EXPECT_EQ(r.err, "linvale-cli: error: Pre-installed export failed. (code -8)\n");
}

}  // namespace
}  // namespace linvale::cli::test
