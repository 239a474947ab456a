// What linvale-cli tells a person: the units a file is converted from, the
// summary of a load and a calculation, a reader that read nothing, the
// reader chosen for a file without --format, outputs that would replace
// their input, the coordinate list for people, and the transfer texts.
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "cli_run.h"
#include "linvale/linvale.h"
#include "linvale/test/scratch.h"

namespace linvale::cli {
namespace {

namespace fs = std::filesystem;

std::string header(std::string_view distance, std::string_view angle = "Degrees") {
    return "CO,Quarn RAW data format V2.00\r\nCO,Dist Units: " + std::string(distance) +
           "\r\nCO,Angle Units: " + std::string(angle) +
           "\r\nCO,Zero azimuth: North\r\nCO,Zero VA: Zenith\r\nCO,Coord Order: NEZ\r\n"
           "CO,HA Raw data: Azimuth\r\nCO,C & R Adjustment: Off\r\n";
}

class MessagesCli : public ::testing::Test {
  protected:
    std::string path(std::string_view name) const { return (m_dir / name).string(); }
    std::string write(std::string_view name, const std::string& text) const {
        std::ofstream(m_dir / name, std::ios::binary) << text;
        return path(name);
    }
    static Result cli(const std::vector<std::string>& args, const std::string& input = "",
                      bool terminal = false) {
        return runCli(args, input, terminal);
    }
    // The job's settings as dump prints them.
    static std::string settingsOf(const std::string& job) {
        const Result r = cli({"dump", job, "--settings"});
        return r.out.substr(0, r.out.find('\n'));
    }

    test::TempDir m_dir;
    test::ScopedEnv m_env{{"LINVALE_MACHINE_HIVE", (m_dir / "machine.reg").c_str()},
                          {"LINVALE_USER_HIVE", (m_dir / "user.reg").c_str()},
                          {"HOME", m_dir.path().c_str()}};
};

// A file in other units than the job's is converted and the conversion is
// said; --dist file and --angle file keep the file's units instead.
TEST_F(MessagesCli, UnitsTheFileStates) {
    const std::string metres =
        write("m.raw", header("Metres") + "MP,1,,1000.0000,2000.0000,100.0000,CTRL\r\n");
    const std::string gons =
        write("g.raw", header("Metres", "Gons") + "MP,1,,1000.0000,2000.0000,100.0000,CTRL\r\n");
    const std::string feetNote =
        "linvale-cli: distances converted from metres to US survey feet; --dist sets the job's "
        "units (--dist file keeps the file's)\n";
    const std::string gonsNote =
        "linvale-cli: angles converted from gons to degrees; --angle sets the job's units "
        "(--angle file keeps the file's)\n";
    struct Case {
        std::string input;
        std::vector<std::string> options;
        std::string notes;
        const char* dist;
        const char* angle;
    };
    const Case cases[] = {
        {metres, {}, feetNote, "F", "D"},  // the built-in defaults: US feet, degrees
        {metres, {"--dist", "M"}, "", "M", "D"},
        {metres, {"--dist", "file"}, "", "M", "D"},
        {metres,
         {"--dist", "N"},
         "linvale-cli: distances converted from metres to international feet; --dist sets the "
         "job's units (--dist file keeps the file's)\n",
         "N",
         "D"},
        {gons, {"--dist", "M"}, gonsNote, "M", "D"},
        {gons, {"--dist", "file", "--angle", "file"}, "", "M", "G"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"import", c.input,       "--format", "raw",
                                         "-o",     path("j.lvj"), "--no-calc"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Result r = cli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, c.notes + "linvale-cli: 2 records read\n") << args[6];
        const std::string settings = settingsOf(path("j.lvj"));
        EXPECT_NE(settings.find(std::string("\"dist_unit\": \"") + c.dist + '"'), std::string::npos)
            << settings;
        EXPECT_NE(settings.find(std::string("\"angle_unit\": \"") + c.angle + '"'),
                  std::string::npos)
            << settings;
    }
    // "file" is a value of import and dump only.
    const Result r = cli({"download", "--port", "COM1", "--instrument", "VX-C", "-o", path("d.lvj"),
                          "--dist", "file"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "linvale-cli: error: bad value 'file' for --dist\n");
}

// --help shows the job settings a command takes now and where they come from.
TEST_F(MessagesCli, HelpShowsTheDefaultsAndTheirSource) {
    Result r = cli({"import", "--help"});
    EXPECT_NE(r.out.find("now: --dist F (US survey feet) --angle D (degrees) --zero-va zenith"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("the built-in defaults: no program settings are stored yet"),
              std::string::npos);
    std::ofstream(m_dir / "machine.reg", std::ios::binary)
        << "Windows Registry Editor Version 5.00\r\n\r\n[Software\\Quarn\\Linvale\\Settings]\r\n"
           "\"Distance\"=\"M\"\r\n\"C&ROn\"=dword:00000000\r\n";
    r = cli({"--help"});
    EXPECT_NE(r.out.find("now: --dist M (metres)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("--cr off"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("from the program's stored settings in " + path("machine.reg")),
              std::string::npos)
        << r.out;
    // Commands without job settings options do not show them.
    EXPECT_EQ(cli({"export", "--help"}).out.find("now: --dist"), std::string::npos);
}

// The summary names the points left without coordinates and why.
TEST_F(MessagesCli, SummaryOfTheCalculation) {
    const std::string input =
        write("gaps.raw", header("Metres") +
                              "SS,9,1.5000,10.0000,0.00000,90.00000,,EARLY\r\n"
                              "MP,1,,1000.0000,2000.0000,100.0000,CTRL\r\n"
                              "MP,2,,1100.0000,2000.0000,100.0000,CTRL\r\n"
                              "ST,1,,2,,1.5000,0.00000\r\n"
                              "SS,3,1.5000,10.0000,90.00000,90.00000,,TOPO\r\n"
                              "ST,7,,2,,1.5000,0.00000\r\n"
                              "SS,4,1.5000,10.0000,90.00000,90.00000,,TOPO\r\n"
                              "SS,5,1.5000,10.0000,90.00000,90.00000,,TOPO\r\n"
                              "XX,not a record\r\n");
    const Result r = cli({"import", input, "--format", "raw", "-o", path("gaps.lvj"), "--dist", "M",
                          "--log", path("reproc.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
              "linvale-cli: 10 records read, 1 invalid line; 3 points with coordinates, 3 without "
              "(1 shot before the first station setup; station 7 has no coordinates: 2 shots "
              "skipped); see the calculation log " +
                  path("reproc.txt") + "\n");
    const Result calc = cli({"calc", path("gaps.lvj"), "--log", path("reproc.txt")});
    EXPECT_EQ(calc.err.substr(0, calc.err.find(';')),
              "linvale-cli: 10 records read, 1 invalid line");
    EXPECT_NE(calc.err.find("station 7 has no coordinates"), std::string::npos);
}

// A reader that reads no line of the file: the job is still written, and a
// warning names the readers that read it.
TEST_F(MessagesCli, WrongFormatIsNamed) {
    const std::string input = write("day.txt", header("Metres") +
                                                   "MP,1,,1000.0000,2000.0000,100.0000,CTRL\r\n"
                                                   "MP,2,,1100.0000,2000.0000,100.0000,CTRL\r\n");
    Result r = cli({"import", input, "--format", "rc1", "-o", path("day.lvj"), "--no-calc"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "linvale-cli: warning: no line of " + input +
                         " could be read as --format rc1; it reads as --format raw\n"
                         "linvale-cli: 10 records read, 10 invalid lines\n");
    EXPECT_TRUE(fs::exists(path("day.lvj")));
    const std::string noise = write("noise.txt", "%%%\r\n&&&\r\n");
    r = cli({"dump", noise, "--format", "raw"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "linvale-cli: warning: no line of " + noise +
                         " could be read as --format raw; no other format reads it either\n");
}

// Without --format the file is looked at: by its first line, its lines, or
// its name; when it is not clear the candidates are listed.
TEST_F(MessagesCli, FormatDetection) {
    const fs::path samples = fs::path(LINVALE_SOURCE_DIR) / "samples";
    struct Case {
        const char* file;
        const char* said;  // what standard error says, after the file's path
        int status;
    };
    const Case cases[] = {
        {"topo.raw", " as --format raw (by its first line)", 0},
        {"survey.rc1", " as --format rc1 (by its lines)", 0},
        {"survey.vxa", " as --format vxa (by its lines)", 0},
        {"survey.vxb", " as --format vxb (by its name and its lines)", 0},
        {"survey.vxc", " as --format vxc (by its name and its lines)", 0},
        {"points.txt", " as --format coord (by its lines)", 0},
        {"internal.001", "' may be any of vxg-internal, vxh-internal; give --format", 2},
        {"codes.clt",
         "'; give --format (formats: ascii, coord, preinst, raptora, raptorb, raw, "
         "rc1, vxa, vxb, vxc, vxg-internal, vxh-internal)",
         2},
    };
    for (const Case& c : cases) {
        const std::string file = (samples / c.file).string();
        const Result r = cli({"import", file, "-o", path("x.lvj"), "--no-calc"});
        EXPECT_EQ(r.status, c.status) << c.file << ": " << r.err;
        const std::string first = r.err.substr(0, r.err.find('\n'));
        if (c.status == 0) {
            EXPECT_EQ(first, "linvale-cli: reading " + file + c.said) << c.file;
        } else {
            EXPECT_NE(first.find(file + c.said), std::string::npos) << first;
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        }
    }
    // Names alone tell the binary field files.
    EXPECT_NE(cli({"dump", write("SITE.DBM", std::string(64, '\0'))})
                  .err.find("as --format raptora (by its name)"),
              std::string::npos);
    // dump reads raw text as a job file, silently when it is named as one.
    const std::string job = write("site.lvj", header("Metres") + "MP,1,,1,2,3,C\r\n");
    Result r = cli({"dump", job});
    EXPECT_EQ(r.err, "");
    r = cli({"dump", (samples / "topo.raw").string()});
    EXPECT_NE(r.err.find("as --format job (by its first line)"), std::string::npos) << r.err;
    // An empty file and a missing one.
    EXPECT_EQ(cli({"import", write("empty.raw", ""), "-o", path("e.lvj")}).status, 2);
    r = cli({"import", path("missing.raw"), "-o", path("e.lvj")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("missing.raw"), std::string::npos);
}

// An output that is the input is refused before any work, also through a
// link or another path to the same file.
TEST_F(MessagesCli, OutputThatIsTheInputIsRefused) {
    const std::string input =
        write("day.raw", header("Metres") + "MP,1,,1000.0000,2000.0000,100.0000,CTRL\r\n");
    ASSERT_EQ(cli({"import", input, "--format", "raw", "-o", path("day.lvj")}).status, 0);
    fs::create_directory(m_dir / "sub");
    fs::create_symlink(path("day.lvj"), m_dir / "link.lvj");
    const std::string before = std::string(
        std::istreambuf_iterator<char>(std::ifstream(path("day.lvj"), std::ios::binary).rdbuf()),
        {});
    const std::vector<std::string> outputs = {path("day.lvj"), path("sub/../day.lvj"),
                                              path("link.lvj")};
    for (const std::string& out : outputs) {
        Result r = cli({"export", path("day.lvj"), "--format", "coord-ascii", "-o", out});
        EXPECT_EQ(r.status, 2) << out;
        EXPECT_EQ(r.err, "linvale-cli: error: the output '" + out +
                             "' is the input file; choose another name\n");
        r = cli({"import", path("day.lvj"), "--format", "raw", "-o", out});
        EXPECT_EQ(r.status, 2) << out;
    }
    EXPECT_EQ(cli({"import", input, "--format", "raw", "-o", path("sub/../day.raw")}).status, 2);
    const std::string after = std::string(
        std::istreambuf_iterator<char>(std::ifstream(path("day.lvj"), std::ios::binary).rdbuf()),
        {});
    EXPECT_EQ(after, before);
}

// calc --list: the table for people, aligned, with the job file's decimals.
TEST_F(MessagesCli, CalcList) {
    const std::string input = write("l.raw", header("Metres") +
                                                 "MP,1,,1000.0000,2000.0000,100.0000,CTRL\r\n"
                                                 "MP,LONGNAME7,,5.5,12345.25,0,\r\n");
    ASSERT_EQ(
        cli({"import", input, "--format", "raw", "-o", path("l.lvj"), "--dist", "M", "--no-calc"})
            .status,
        0);
    const Result r = cli({"calc", path("l.lvj"), "--list", "--log", path("reproc.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "Name                N           E           Z  Code\n"
              "1           1000.0000   2000.0000    100.0000  CTRL\n"
              "LONGNAME7      5.5000  12345.2500      0.0000\n");
    EXPECT_EQ(cli({"calc", path("l.lvj"), "--list", "--table"}).status, 2);
}

// Unknown names are answered with the names there are.
TEST_F(MessagesCli, UnknownNamesListTheValidOnes) {
    const std::string job = write("j.lvj", header("Metres"));
    struct Case {
        std::vector<std::string> args;
        const char* listed;
    };
    const Case cases[] = {
        {{"import", job, "--format", "csv", "-o", path("x.lvj")},
         "unknown format 'csv' (formats: ascii, coord, preinst, raptora, raptorb, raw, rc1, vxa, "
         "vxb, vxc, vxg-internal, vxh-internal)"},
        {{"dump", job, "--format", "csv"}, "(formats: ascii, coord, job, preinst,"},
        {{"download", "--port", "COM1", "--instrument", "VX-Z", "-o", path("x.lvj")},
         "unknown instrument 'VX-Z' (instruments: RC-1, VX-A, VX-B, VX-E, VX-F, VX-C, VX-D, "
         "VX-G, VX-H, PX-M)"},
        {{"download", "--port", "COM1", "--instrument", "VX-A", "--data-format", "Internal", "-o",
          path("x.lvj")},
         "the VX-A has no data format 'Internal' (it has \""},
        {{"upload", job, "--port", "COM1", "--instrument", "VX-Q"},
         "unknown instrument 'VX-Q' (instruments: RC-1; VX-A;"},
    };
    for (const Case& c : cases) {
        const Result r = cli(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.listed), std::string::npos) << r.err;
    }
}

// The transfers on a terminal: the prompt asks for Enter, and the end of
// input cancels before anything is opened. An upload that gets no reply
// says what to check.
TEST_F(MessagesCli, TransferTexts) {
    Result r =
        cli({"download", "--port", "COM1", "--instrument", "VX-C", "-o", path("d.lvj")}, "", true);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "Prepare the VX-C for the transfer: this computer must be waiting before the "
              "instrument starts sending. Press Enter here, then start the transfer on the "
              "instrument.\nPress Enter to begin (Ctrl+D cancels): \n"
              "linvale-cli: error: Transfer cancelled. (code " +
                  std::to_string(LV_ERR_CANCELLED) + ")\n");
    EXPECT_FALSE(fs::exists(path("d.lvj")));

    // The RC-1 answers every line it wants; this one never does.
    int master = -1;
    int slave = -1;
    char name[256] = {};
    termios raw{};
    ::cfmakeraw(&raw);
    ASSERT_EQ(::openpty(&master, &slave, name, &raw, nullptr), 0);
    ::close(slave);
    const std::string job = write("up.lvj", header("Metres") + "MP,1001,,1.0,2.0,3.0,X\r\n");
    r = cli({"upload", job, "--port", name, "--instrument", "RC-1", "--timeout", "1", "--log",
             path("reproc.txt")},
            "\n", true);
    ::close(master);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Press Enter to begin"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("linvale-cli: sending 1 point(s) to the RC-1 on " + std::string(name) +
                         " at 4800 baud (at most 1 s for its replies; Ctrl+C cancels)\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("linvale-cli: error: Transfer timeout. No reply from the instrument "
                         "after 1 s: is it waiting to receive, at 4800 baud? (code -4)\n"),
              std::string::npos)
        << r.err;
}

}  // namespace
}  // namespace linvale::cli
