/*
 * Runs the CLI end to end inside the test process. It covers import, dump and export, help and
 * usage errors, settings from hive files and options, distance conversion, and byte-for-byte
 * agreement with the shared import and export routing called directly. Each test gets its own
 * folder, and the two hive variables point into it, so stored settings come only from what
 * writeHive writes. Dump output is parsed line by line into members whose values are raw JSON
 * tokens, which valueOf and expectToken then compare.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli.h"
#include "cli_run.h"
#include "linvale/frontend/export_routing.h"
#include "linvale/frontend/import_routing.h"
#include "linvale/frontend/profile.h"
#include "linvale/linvale.h"
#include "linvale/test/scratch.h"

namespace linvale::cli::test {

// The JSON reader of json_test.cpp.
using JsonMembers = std::vector<std::pair<std::string, std::string>>;
// Each member's value comes back as its raw token. A string keeps its quotes ("\"1\""), and a
// nested object stays text for a second parse.
std::optional<JsonMembers> parseJsonObject(std::string_view text);
std::optional<std::string> decodeJsonString(std::string_view token);

namespace {

namespace fs = std::filesystem;

// Metres per foot: the program's US survey foot factor (not 1200/3937,
// which differs in the tenth decimal) and the international foot.
constexpr double kUsFoot = 0.3048006095;
// The two factors meet in the "N" case below, where US feet to international feet multiplies by
// kUsFoot / kIntFoot, about 1.000002.
constexpr double kIntFoot = 0.3048;

// A raw file's 12 settings lines, in degrees and the given distance unit.
std::string rawHeader(std::string_view distance) {
    // The header is always 12 lines, the title and 11 settings, which is why files are checked as
    // 12 lines plus the record lines. C & R is switched on here.
    std::string h = "CO,Quarn RAW data format V2.00\r\n";
    h += "CO,Dist Units: " + std::string(distance) + "\r\n";
    h += "CO,Angle Units: Degrees\r\n"
         "CO,Zero azimuth: North\r\n"
         "CO,Zero VA: Zenith\r\n"
         "CO,Coord Order: NEZ\r\n"
         "CO,HA Raw data: Azimuth\r\n"
         "CO,Sea Level Adjustment: Off\r\n"
         "CO,Scale Adjustment: Off\r\n"
         "CO,Scale Factor: 1.00000000\r\n"
         "CO,C & R Adjustment: On\r\n"
         "CO,C & R Coefficient: 0.1320\r\n";
    return h;
}

// Six records covering what the dump has to show: coordinates, a station, a
// side shot, a deleted side shot and two unreadable lines. Read into a job,
// they follow the file's title comment, which is a record of its own (and
// which the writer leaves out, as the header already holds it).
constexpr const char* kTitle = "Quarn RAW data format V2.00";
// In a job these give 7 records, with the title comment at index 0. The deleted shot starts with
// '*'. The CO line and the XX line are the two unreadable lines.
const std::vector<std::string> kRecords = {
    "MP,1,,1000.0000,2000.0000,100.0000,CONTROL",
    "ST,1,,2,,1.5400,0.00000,0.00000",
    "SS,3,1.5000,100.0000,90.00000,90.00000,,FENCE",
    "*SS,4,1.5000,33.0000,15.00000,90.00000,,GONE",
    "CO,Temp 20\xB0"
    "C",
    "XX,not a record",
};

// getline splits on '\n' only, so a CR stays at the end of each line for crlfLines to check.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file in binary mode, so CR LF pairs are kept.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file's lines, each of which must end with CR LF.
std::vector<std::string> crlfLines(const fs::path& path) {
    std::vector<std::string> lines;
    for (std::string line : linesOf(readFile(path))) {
        // A line without CR is reported as a failure but still returned, so later checks can run.
        EXPECT_TRUE(!line.empty() && line.back() == '\r') << path << ": " << line;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// Returns the first member with that name. A missing one adds a failure and gives "", which
// expectToken would then read as the number 0.
std::string valueOf(const JsonMembers& members, std::string_view key) {
    for (const auto& [name, value] : members) {
        if (name == key) {
            return value;
        }
    }
    ADD_FAILURE() << "no key " << key;
    return {};
}

// A quoted token compares as written; a number by its value.
void expectToken(const std::string& token, const std::string& expected, const std::string& where) {
    // Numbers are compared through strtod, so "1.5" matches "1.50" and "100" matches "1e2".
    // Strings are compared as text, quotes included.
    if (!expected.empty() && expected[0] == '"') {
        EXPECT_EQ(token, expected) << where;
    } else {
        EXPECT_EQ(std::strtod(token.c_str(), nullptr), std::strtod(expected.c_str(), nullptr))
            << where << ": " << token;
    }
}

// One failure line on standard error, nothing on standard output.
void expectFailure(const Result& r, int status, std::string_view fragment,
                   const std::string& what) {
    // The failure line must start with the error prefix, hold the fragment and be the only line on
    // standard error.
    EXPECT_EQ(r.status, status) << what;
    EXPECT_EQ(r.out, "") << what;
    EXPECT_EQ(r.err.rfind("linvale-cli: error: ", 0), 0u) << what << ": " << r.err;
    EXPECT_NE(r.err.find(fragment), std::string::npos) << what << ": " << r.err;
    EXPECT_EQ(linesOf(r.err).size(), 1u) << what << ": " << r.err;
}

// Joins the arguments with spaces, for failure messages.
std::string describe(const std::vector<std::string>& args) {
    std::string text;
    for (const auto& a : args) {
        text += a + ' ';
    }
    return text;
}

// Every test runs in its own folder with its own settings hives.
class CliTest : public ::testing::Test {
  protected:
    std::string path(std::string_view name) const { return (m_dir / name).string(); }

    // Stored program settings: lines such as "\"Distance\"=\"M\"".
    void writeHive(const std::vector<std::string>& values) const {
        // Rewrites the machine hive each time under the fixed settings key; the user hive is never
        // written.
        std::ofstream out(m_dir / "machine.reg", std::ios::binary);
        out << "Windows Registry Editor Version 5.00\r\n\r\n"
               "[Software\\Quarn\\Linvale\\Settings]\r\n";
        for (const auto& v : values) {
            out << v << "\r\n";
        }
    }

    // Each record gets CR LF; returns the file's full path.
    std::string writeRaw(std::string_view name, std::string_view distance,
                         const std::vector<std::string>& records = kRecords) const {
        std::string text = rawHeader(distance);
        for (const auto& r : records) {
            text += r + "\r\n";
        }
        std::ofstream(m_dir / name, std::ios::binary) << text;
        return path(name);
    }

    // Never a terminal: duplicates are not asked about.
    static Result cli(const std::vector<std::string>& args) { return runCli(args); }

    // Imports `input` into `job` and expects a success that prints nothing
    // but its summary line on standard error.
    static void importOk(const std::string& input, const std::string& job,
                         const std::vector<std::string>& options = {}) {
        // Always reads as raw, with `options` after the fixed arguments.
        std::vector<std::string> args = {"import", input, "--format", "raw", "-o", job};
        args.insert(args.end(), options.begin(), options.end());
        const Result r = cli(args);
        ASSERT_EQ(r.status, kExitOk) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("linvale-cli: ", 0), 0u) << r.err;
        // " read" is part of the summary line, as in "7 records read, ...".
        EXPECT_NE(r.err.find(" read"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
    }

    // Runs a dump and parses every line.
    static std::vector<JsonMembers> dump(const std::vector<std::string>& args) {
        // A line that does not parse is kept as an empty member list, so indexes still match the
        // records.
        std::vector<std::string> all = {"dump"};
        all.insert(all.end(), args.begin(), args.end());
        const Result r = cli(all);
        EXPECT_EQ(r.status, kExitOk) << r.err;
        EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
        std::vector<JsonMembers> objects;
        for (const auto& line : linesOf(r.out)) {
            auto members = parseJsonObject(line);
            EXPECT_TRUE(members.has_value()) << line;
            objects.push_back(members.value_or(JsonMembers{}));
        }
        return objects;
    }

    // The --settings line is {"settings": {...}} with that single member; its value is parsed a
    // second time.
    static JsonMembers settingsOf(const JsonMembers& line) {
        EXPECT_EQ(line.size(), 1u);
        return parseJsonObject(valueOf(line, "settings")).value_or(JsonMembers{});
    }

  private:
    linvale::test::TempDir m_dir;
    // Declared after m_dir because it uses m_dir's path, and members are built in declaration
    // order. They are destroyed in reverse, so the variables are restored before the folder goes.
    linvale::test::ScopedEnv m_hives{{"LINVALE_MACHINE_HIVE", (m_dir / "machine.reg").c_str()},
                                     {"LINVALE_USER_HIVE", (m_dir / "user.reg").c_str()}};
};

TEST_F(CliTest, ImportWritesTheJobFileAndDumpPrintsItsRecords) {
    // The hive says M and the file says Metres, so no distance is converted.
    writeHive({"\"Distance\"=\"M\""});
    const std::string job = path("topo.lvj");
    importOk(writeRaw("topo.raw", "Metres"), job);

    const auto lines = crlfLines(job);
    // 12 header lines and one line per kRecords entry: the writer leaves out the title comment but
    // keeps both unreadable lines.
    ASSERT_EQ(lines.size(), 12u + kRecords.size());
    EXPECT_EQ(lines[0], "CO,Quarn RAW data format V2.00");
    EXPECT_EQ(lines[1], "CO,Dist Units: Metres");

    struct Field {
        std::size_t record;
        const char* key;
        std::string token;
    };
    const Field fields[] = {
        {0, "SC", "0"},
        {0, "Notes", '"' + std::string(kTitle) + '"'},
        {1, "SC", "8"},
        {1, "PtNum", "\"1\""},
        {1, "Northing", "1000"},
        {1, "Easting", "2000"},
        {1, "Elev", "100"},
        {1, "HA", "-999999"},
        {1, "Code", "\"CONTROL\""},
        {2, "SC", "1"},
        {2, "BSN", "\"2\""},
        {2, "HI", "1.54"},
        {3, "SC", "2"},
        {3, "PtNum", "\"3\""},
        {3, "HT", "1.5"},
        {3, "SD", "100"},
        {3, "HA", "90"},
        {3, "Code", "\"FENCE\""},
        {3, "Status", "0"},
        {4, "PtNum", "\"4\""},
        {4, "Status", "2"},
        {5, "SC", "11"},
        {5, "Status", "1"},
        {5, "Notes", "\"CO,Temp 20\\u00b0C\""},
    };
    // The job's dump has 7 records, each with recordJson's 20 members.
    const auto records = dump({job});
    ASSERT_EQ(records.size(), 1 + kRecords.size());
    for (const auto& r : records) {
        EXPECT_EQ(r.size(), 20u);
    }
    for (const Field& f : fields) {
        expectToken(valueOf(records[f.record], f.key), f.token,
                    "record " + std::to_string(f.record) + " " + f.key);
    }

    // Read straight from the raw file, an unreadable line is an invalid
    // record holding the line.
    const auto direct = dump({path("topo.raw"), "--format", "raw"});
    ASSERT_EQ(direct.size(), 1 + kRecords.size());
    for (const Field& f : fields) {
        expectToken(valueOf(direct[f.record], f.key), f.token,
                    "raw record " + std::to_string(f.record) + " " + f.key);
    }
    // The raw file read directly gives the same 7 records, its title line included. The XX line
    // comes out at index 6 with SC 11 and Status 1, holding the line as its note.
    expectToken(valueOf(direct[6], "SC"), "11", "raw record 6");
    expectToken(valueOf(direct[6], "Status"), "1", "raw record 6");
    expectToken(valueOf(direct[6], "Notes"), "\"XX,not a record\"", "raw record 6");
}

// Every instrument format imports its bundled sample; the job file and a
// direct dump hold the same number of records, one per line of the sample
// (the internal data's settings line gives none).
TEST_F(CliTest, InstrumentFormatsImportTheirSamples) {
    // The samples are taken from LINVALE_SOURCE_DIR; both internal readers read the same sample.
    writeHive({"\"Distance\"=\"M\""});
    struct Case {
        const char* format;
        const char* sample;
        std::size_t records;
        const char* firstSc;
    };
    const Case cases[] = {
        {"rc1", "survey.rc1", 13, "1"},
        {"vxa", "survey.vxa", 7, "8"},
        {"coord", "points.txt", 5, "7"},
        {"vxc", "survey.vxc", 10, "8"},
        {"vxb", "survey.vxb", 5, "8"},
        {"vxg-internal", "internal.001", 7, "0"},
        {"vxh-internal", "internal.001", 7, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string sample = std::string(LINVALE_SOURCE_DIR) + "/samples/" + c.sample;
        const std::string job = path(std::string(c.format) + ".lvj");
        const Result r = cli({"import", sample, "--format", c.format, "-o", job});
        ASSERT_EQ(r.status, kExitOk) << r.err;
        EXPECT_EQ(r.out, "");
        // 12 header lines plus one line per record. The job's dump then has one record more, its
        // title comment, which a direct read of these samples does not give.
        EXPECT_EQ(crlfLines(job).size(), 12u + c.records);
        const auto direct = dump({sample, "--format", c.format});
        ASSERT_EQ(direct.size(), c.records);
        expectToken(valueOf(direct[0], "SC"), c.firstSc, "first record");
        EXPECT_EQ(dump({job}).size(), c.records + 1) << "the job file adds its title comment";
    }
}

TEST_F(CliTest, DumpSettingsOfAJobFileComeFromItsHeader) {
    // The hive says N, L and sea off, the import options say otherwise, and the dump options below
    // say a third thing.
    writeHive({"\"Distance\"=\"N\"", "\"Angle\"=\"L\"", "\"SeaOn\"=dword:00000000"});
    const std::string job = path("job.lvj");
    // horizon, enz, bs and south come out below as zero_va 2, coord_order 1, ha_raw_data 1 and
    // zero_azimuth 1.
    importOk(writeRaw("in.raw", "Metres"), job,
             {"--dist", "F", "--angle", "G", "--zero-va", "horizon", "--order", "enz", "--ha", "bs",
              "--zero-az", "south", "--cr", "0.2", "--sea", "on", "--scale", "0.9996"});

    // The header wins over both the stored defaults and the options.
    const auto lines = dump({job, "--settings", "--dist", "M", "--angle", "D", "--sea", "off"});
    // The settings line comes first, then the 7 records.
    ASSERT_EQ(lines.size(), 2 + kRecords.size());
    const JsonMembers settings = settingsOf(lines[0]);
    const std::pair<const char*, std::string> expected[] = {
        {"dist_unit", "\"F\""}, {"angle_unit", "\"G\""},    {"zero_va", "2"},
        {"coord_order", "1"},   {"ha_raw_data", "1"},       {"zero_azimuth", "1"},
        {"cr_adjust", "1"},     {"cr_coefficient", "0.2"},  {"sea_level_adjust", "1"},
        {"scale_adjust", "1"},  {"scale_factor", "0.9996"},
    };
    for (const auto& [key, token] : expected) {
        expectToken(valueOf(settings, key), token, key);
    }
}

TEST_F(CliTest, StoredDefaultsComeFromTheHiveAndOptionsOverrideThem) {
    struct Case {
        std::optional<std::vector<std::string>> hive;  // nullopt: no hive file
        std::vector<std::string> options;
        std::vector<std::pair<const char*, std::string>> expected;
    };
    // The first case has no hive and shows the built-in defaults: feet, degrees, zenith, C & R on
    // at 0.132, scale and sea level off, order NEZ. Each later pair takes a hive alone, then the
    // same hive with options that reverse each value; "compass" gives zero_va 3.
    const std::vector<Case> cases = {
        {std::nullopt,
         {},
         {{"dist_unit", "\"F\""},
          {"angle_unit", "\"D\""},
          {"zero_va", "0"},
          {"cr_adjust", "1"},
          {"cr_coefficient", "0.132"},
          {"scale_adjust", "0"},
          {"scale_factor", "1"},
          {"sea_level_adjust", "0"},
          {"coord_order", "0"}}},
        {{{"\"Distance\"=\"M\"", "\"Angle\"=\"G\"", "\"VA\"=dword:00000001"}},
         {},
         {{"dist_unit", "\"M\""}, {"angle_unit", "\"G\""}, {"zero_va", "1"}}},
        {{{"\"Distance\"=\"F\"", "\"VA\"=dword:00000001"}},
         {"--dist", "M", "--zero-va", "compass", "--angle", "M"},
         {{"dist_unit", "\"M\""}, {"zero_va", "3"}, {"angle_unit", "\"M\""}}},
        {{{"\"MapOn\"=dword:00000001", "\"MapFactor\"=\"0.9996\"", "\"C&ROn\"=dword:00000000"}},
         {},
         {{"scale_adjust", "1"}, {"scale_factor", "0.9996"}, {"cr_adjust", "0"}}},
        {{{"\"MapOn\"=dword:00000001", "\"MapFactor\"=\"0.9996\"", "\"C&ROn\"=dword:00000000"}},
         {"--scale", "off", "--cr", "0.2"},
         {{"scale_adjust", "0"}, {"cr_adjust", "1"}, {"cr_coefficient", "0.2"}}},
        {{{"\"SeaOn\"=dword:00000001", "\"CoordOrder\"=dword:00000001", "\"HA\"=dword:00000001",
           "\"Azimuth\"=dword:00000001"}},
         {},
         {{"sea_level_adjust", "1"},
          {"coord_order", "1"},
          {"ha_raw_data", "1"},
          {"zero_azimuth", "1"}}},
        {{{"\"SeaOn\"=dword:00000001", "\"CoordOrder\"=dword:00000001", "\"HA\"=dword:00000001",
           "\"Azimuth\"=dword:00000001"}},
         {"--sea", "off", "--order", "nez", "--ha", "azimuth", "--zero-az", "north"},
         {{"sea_level_adjust", "0"},
          {"coord_order", "0"},
          {"ha_raw_data", "0"},
          {"zero_azimuth", "0"}}},
    };
    const std::string raw = writeRaw("in.raw", "Metres");
    for (const Case& c : cases) {
        std::error_code ec;
        // The machine hive is deleted before every case so that no case inherits the previous
        // one's settings.
        fs::remove(path("machine.reg"), ec);
        if (c.hive) {
            writeHive(*c.hive);
        }
        // A direct read with --settings, so the settings come from the hive and the options, not
        // from a job header.
        std::vector<std::string> args = {raw, "--format", "raw", "--settings"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto lines = dump(args);
        ASSERT_FALSE(lines.empty());
        const JsonMembers settings = settingsOf(lines[0]);
        for (const auto& [key, token] : c.expected) {
            expectToken(valueOf(settings, key), token, describe(c.options) + key);
        }
    }
}

TEST_F(CliTest, DistancesAreConvertedFromTheFileUnitToTheJobUnit) {
    struct Case {
        const char* storedDistance;
        std::vector<std::string> options;
        const char* headerLine;
        double factor;
    };
    // The file is in feet, and the hive's stored distance sets the job unit unless --dist
    // overrides it. For example, stored M with no option turns 1000 ft into 1000 × 0.3048006095 =
    // 304.8006095 m, and the header says Metres. "N" gives international feet.
    const Case cases[] = {
        {"F", {}, "CO,Dist Units: Feet", 1.0},
        {"F", {"--dist", "M"}, "CO,Dist Units: Metres", kUsFoot},
        {"M", {}, "CO,Dist Units: Metres", kUsFoot},
        {"M", {"--dist", "F"}, "CO,Dist Units: Feet", 1.0},
        {"F", {"--dist", "N"}, "CO,Dist Units: Feet INTL", kUsFoot / kIntFoot},
    };
    const std::string raw = writeRaw("feet.raw", "Feet");
    for (const Case& c : cases) {
        const std::string where = std::string(c.storedDistance) + " " + describe(c.options);
        writeHive({"\"Distance\"=\"" + std::string(c.storedDistance) + "\""});
        const std::string job = path("feet.lvj");
        importOk(raw, job, c.options);
        EXPECT_EQ(crlfLines(job).at(1), c.headerLine) << where;

        // The job file keeps four decimals.
        const double tolerance = c.factor == 1.0 ? 0.0 : 0.5e-4;
        const auto records = dump({job});
        ASSERT_EQ(records.size(), 1 + kRecords.size()) << where;
        const std::pair<std::size_t, std::pair<const char*, double>> distances[] = {
            {1, {"Northing", 1000.0}}, {1, {"Easting", 2000.0}}, {1, {"Elev", 100.0}},
            {2, {"HI", 1.54}},         {3, {"HT", 1.5}},         {3, {"SD", 100.0}}};
        for (const auto& [index, field] : distances) {
            const double value = std::strtod(valueOf(records[index], field.first).c_str(), nullptr);
            // Four decimals in the job file allow an error of up to 0.5e-4 after a conversion;
            // with no conversion (factor 1) the value must be exact.
            EXPECT_NEAR(value, field.second * c.factor, tolerance) << where << field.first;
        }
        // Angles are never converted.
        EXPECT_EQ(valueOf(records[3], "HA"), "90") << where;
    }

    // Read without a job file in between, the conversion keeps every digit.
    writeHive({"\"Distance\"=\"F\""});
    // With no job file in between, 100 ft becomes exactly 100 × kUsFoot, within EXPECT_DOUBLE_EQ's
    // 4 ULPs.
    const auto exact = dump({raw, "--format", "raw", "--dist", "M"});
    ASSERT_EQ(exact.size(), 1 + kRecords.size());
    EXPECT_DOUBLE_EQ(std::strtod(valueOf(exact[3], "SD").c_str(), nullptr), 100.0 * kUsFoot);
    EXPECT_DOUBLE_EQ(std::strtod(valueOf(exact[1], "Northing").c_str(), nullptr), 1000.0 * kUsFoot);
}

TEST_F(CliTest, UsageErrorsExitTwoWithOneErrorLine) {
    const std::string raw = writeRaw("in.raw", "Metres");
    const std::string job = path("job.lvj");
    importOk(raw, job);
    const std::string fresh = path("fresh.lvj");
    const std::string out = path("out.raw");

    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Record lists are 1-based ranges over the job's 7 records. "0", an empty item, a falling
    // range and a non-number are all bad, and "5-8" runs beyond the last record. The output path
    // of 141 characters breaks the 129 limit.
    const Case cases[] = {
        {{}, "missing command"},
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        {{"import", raw, "--format", "raw", "-o", fresh, "--bogus"}, "unknown option --bogus"},
        {{"import", raw, "--format", "raw", "-o", fresh, "--no-calc=yes"}, "unknown option"},
        {{"import", raw, "--format", "raw"}, "missing option -o"},
        {{"import", raw, "--format", "raw", "-o", raw}, "is the input file"},
        {{"import", "--format", "raw", "-o", fresh}, "missing input file"},
        {{"import", raw, raw, "--format", "raw", "-o", fresh}, "unexpected argument"},
        {{"import", raw, "--format", "raw", "-o", fresh, "--dist", "X"},
         "bad value 'X' for --dist"},
        {{"import", raw, "--format", "raw", "-o", fresh, "--zero-va", "up"}, "for --zero-va"},
        {{"import", raw, "--format", "raw", "-o", fresh, "--cr", "-0.1"}, "for --cr"},
        {{"import", raw, "--format", "raw", "-o", fresh, "--scale", "1x"}, "for --scale"},
        {{"import", raw, "--format", "sdr", "-o", fresh}, "unknown format 'sdr'"},
        {{"import", raw, "--format", "job", "-o", fresh}, "unknown format 'job'"},
        {{"dump", job, "--format", "xyz"}, "unknown format 'xyz'"},
        {{"dump", job, "--format"}, "option --format needs a value"},
        {{"export", job, "--format", "dwg", "-o", out},
         "unknown format 'dwg' (formats: ascii, civilsoft, coord-ascii, dxf, fbk, landsoft, "
         "moss, preinst, raptora, raptorb, raw, sdr, tds, trps)"},
        {{"export", job, "--format", "raw", "-o", job}, "is the input file"},
        {{"export", job, "--format", "sdr", "-o", out, "--fields", "PtName,N,E"},
         "option --fields does not apply to format sdr"},
        {{"export", job, "--format", "ascii", "-o", out, "--fields", "PtName,North"},
         "unknown field name"},
        {{"export", job, "--format", "ascii", "-o", out, "--decimals", "10"}, "--decimals"},
        {{"export", job, "--format", "coord-ascii", "-o", out, "--delimiter", "tab"},
         "bad value 'tab' for --delimiter"},
        {{"export", job, "--format", "dxf", "-o", out, "--codes", "--no-codes"}, "exclude"},
        {{"export", job, "--format", "dxf", "-o", out, "--text-height", "-1"}, "--text-height"},
        {{"export", job, "--format", "dxf", "-o", "/" + std::string(140, 'x')}, "longer than 129"},
        {{"import", job, "--format", "raw", "-o", out, "--fields", "PtName,N,E"},
         "--fields applies to --format ascii only"},
        {{"import", job, "--format", "ascii", "-o", out, "--fields", "PtName,Depth"},
         "unknown field name"},
        {{"export", job, "--format", "raw", "-o", out, "--dist", "M"}, "unknown option --dist"},
        {{"export", job, "--format", "raw", "-o", out, "--records", "0"}, "bad record list"},
        {{"export", job, "--format", "raw", "-o", out, "--records", "1,,2"}, "bad record list"},
        {{"export", job, "--format", "raw", "-o", out, "--records", "3-2"}, "bad record list"},
        {{"export", job, "--format", "raw", "-o", out, "--records", "2-x"}, "bad record list"},
        {{"export", job, "--format", "raw", "-o", out, "--records", "5-8"}, "beyond"},
    };
    for (const Case& c : cases) {
        expectFailure(cli(c.args), kExitUsage, c.message, describe(c.args));
    }
    // No failing command created an output file.
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_FALSE(fs::exists(out));
    // The failures left the library's job slot free.
    EXPECT_EQ(dump({job}).size(), 1 + kRecords.size());
}

// A missing input fails with kExitFailed for import, dump and export. The message names the file
// in quotes and ends with library code -18.
TEST_F(CliTest, MissingInputFileFailsWithTheLibraryCode) {
    const std::string missing = path("missing.raw");
    const std::string job = path("job.lvj");
    const std::string out = path("out.raw");
    const std::vector<std::string> commands[] = {
        {"import", missing, "--format", "raw", "-o", job},
        {"dump", missing},
        {"dump", missing, "--format", "raw", "--settings"},
        {"export", missing, "--format", "raw", "-o", out},
    };
    for (const auto& args : commands) {
        const Result r = cli(args);
        expectFailure(r, kExitFailed, "'" + missing + "'", describe(args));
        EXPECT_NE(r.err.find("(code -18)\n"), std::string::npos) << r.err;
    }
    // Nothing was written, and a later import still succeeds.
    EXPECT_FALSE(fs::exists(job));
    EXPECT_FALSE(fs::exists(out));
    importOk(writeRaw("in.raw", "Metres"), job);
}

TEST_F(CliTest, ExportWritesTheHeaderAndTheSelectedRecords) {
    const std::string job = path("job.lvj");
    importOk(writeRaw("in.raw", "Metres"), job);
    const auto jobLines = crlfLines(job);
    ASSERT_EQ(jobLines.size(), 12u + kRecords.size());

    // `lines`: the job file's record lines (0-based, after the header) that
    // the selection writes. Record 1 is the title comment, never written.
    struct Case {
        std::optional<std::string> records;
        std::vector<std::size_t> lines;
    };
    const Case cases[] = {
        {std::nullopt, {0, 1, 2, 3, 4, 5}},
        {"1,3-4", {1, 2}},
        {"2,4-5", {0, 2, 3}},
        {"7", {5}},
        {"3,3,2-3", {0, 1}},
    };
    for (const Case& c : cases) {
        const std::string out = path("out.raw");
        std::vector<std::string> args = {"export", job, "--format", "raw", "-o", out};
        if (c.records) {
            args.insert(args.end(), {"--records", *c.records});
        }
        const Result r = cli(args);
        ASSERT_EQ(r.status, kExitOk) << r.err;
        EXPECT_EQ(r.out, "");
        // The output is the job's 12 header lines followed by the selected lines.
        std::vector<std::string> expected(jobLines.begin(), jobLines.begin() + 12);
        for (const std::size_t i : c.lines) {
            expected.push_back(jobLines[12 + i]);
        }
        EXPECT_EQ(crlfLines(out), expected) << c.records.value_or("all");
    }
}

TEST_F(CliTest, ExportReplacesAnExistingFileAndFailsOnAMissingFolder) {
    const std::string job = path("job.lvj");
    importOk(writeRaw("in.raw", "Metres"), job);

    const std::string existing = path("existing.raw");
    std::ofstream(existing) << "old contents\n";
    const Result replaced = cli({"export", job, "--format", "raw", "-o", existing});
    ASSERT_EQ(replaced.status, kExitOk) << replaced.err;
    // A raw export of the whole job reproduces the job file byte for byte, replacing what the file
    // held before.
    EXPECT_EQ(readFile(existing), readFile(job));

    const std::string nowhere = path("no-such-folder/out.raw");
    const Result r = cli({"export", job, "--format", "raw", "-o", nowhere});
    // Code -2 for a folder that does not exist, and the folder is not created; import reports the
    // same.
    expectFailure(r, kExitFailed, "'" + nowhere + "' (code -2)", "export into a missing folder");
    EXPECT_FALSE(fs::exists(path("no-such-folder")));

    const Result import = cli({"import", path("in.raw"), "--format", "raw", "-o", nowhere});
    expectFailure(import, kExitFailed, "'" + nowhere + "' (code -2)",
                  "import into a missing folder");
}

TEST_F(CliTest, ExportFormatsRunTheirExports) {
    const std::string job = path("job.lvj");
    importOk(writeRaw("in.raw", "Metres"), job, {"--dist", "M"});
    {
        // Written after the import, so only the export reads it. Precision 2 gives two decimals,
        // and Code 0 leaves out code texts unless --codes is given.
        std::ofstream hive(path("machine.reg"), std::ios::binary);
        hive << "Windows Registry Editor Version 5.00\r\n\r\n"
                "[Software\\Quarn\\Linvale\\Export Settings]\r\n"
                "\"Precision\"=dword:00000002\r\n\"Code\"=dword:00000000\r\n";
    }
    struct Case {
        std::vector<std::string> args;
        std::string firstLine;
        std::size_t lines;
    };
    const std::string sdrHeader = "00NMSDR20V03-05     0000";
    // The DXF line counts, 84 without code texts and 112 with them, differ by the 28 lines of the
    // texts.
    const Case cases[] = {
        {{"ascii"}, "1,1000.00,2000.00,100.00,CONTROL", 2},
        {{"ascii", "--fields", "PtName|E|N", "--decimals", "3"}, "1\t2000.000\t1000.000", 2},
        {{"coord-ascii"}, "1,1000.00,2000.00,100.00,CONTROL", 2},
        {{"coord-ascii", "--delimiter", "space", "--2d", "--decimals", "1"},
         "1 1000.0 2000.0 CONTROL",
         2},
        {{"civilsoft", "--2d"}, "STORE 1 1000.0000 2000.0000 *CONTROL", 2},
        {{"dxf"}, " 0", 84},  // two points, no code texts: the stored "Code" is 0
        {{"dxf", "--codes", "--text-height", "2.5"}, " 0", 112},
        {{"landsoft"},
         "1         1           2                       1.5400                                "
         "0.0000"
         "                                       ",
         2},
        // The unreadable line stays an invalid record through the job file
        // and gives no SDR line.
        {{"sdr"}, "", 8},
        {{"trps"}, "", 8},
    };
    for (const Case& c : cases) {
        const std::string out = path("out.txt");
        std::vector<std::string> args = {"export", job, "-o", out, "--format"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = cli(args);
        ASSERT_EQ(r.status, kExitOk) << describe(args) << r.err;
        EXPECT_EQ(r.out, "") << describe(args);
        // Two points have coordinates, point 1 and the shot to point 3; the deleted shot gives
        // none.
        EXPECT_EQ(r.err,
                  "linvale-cli: 7 records read, 2 invalid lines; 2 points with "
                  "coordinates; written to " +
                      out + "\n")
            << describe(args);
        const auto lines = crlfLines(out);
        ASSERT_EQ(lines.size(), c.lines) << describe(args);
        if (c.args[0] == "sdr" || c.args[0] == "trps") {
            EXPECT_EQ(lines[0].substr(0, sdrHeader.size()), sdrHeader);
            EXPECT_EQ(lines[3].substr(0, 8), "08KI0001");
        } else {
            EXPECT_EQ(lines[0], c.firstLine) << describe(args);
        }
        if (c.args.size() > 1 && c.args[1] == "--codes") {
            // The --text-height value 2.5 appears under DXF group code 40, followed by the CONTROL
            // code text.
            EXPECT_NE(readFile(out).find(" 40\r\n   2.5\r\n 1\r\nCONTROL\r\n"), std::string::npos);
        }
    }
}

TEST_F(CliTest, FieldBookExportsAndTheProgramsRefusals) {
    struct Case {
        std::vector<std::string> importOptions;
        std::string format;
        const char* refusal;  // nullptr: the export runs
    };
    // tds refuses nadir and "M" angle units, while fbk refuses compass and "L"; each format
    // accepts what the other refuses.
    const Case cases[] = {
        {{}, "tds", nullptr},
        {{}, "fbk", nullptr},
        {{"--zero-va", "nadir"}, "tds", "The vertical angle is currently set to Nadir"},
        {{"--zero-va", "nadir"}, "fbk", nullptr},
        {{"--zero-va", "compass"}, "fbk", "currently set to COMPASS which is not supported"},
        {{"--zero-va", "compass"}, "tds", nullptr},
        {{"--angle", "M"}, "tds", "The TDS Export cannot be performed. The angle units"},
        {{"--angle", "M"}, "fbk", nullptr},
        {{"--angle", "L"}, "fbk", "The FBK Export cannot be performed. The angle units"},
        {{"--angle", "G"}, "tds", nullptr},
    };
    for (const Case& c : cases) {
        const std::string what = c.format + ' ' + describe(c.importOptions);
        const std::string job = path("job.lvj");
        std::vector<std::string> options = {"--dist", "M"};
        options.insert(options.end(), c.importOptions.begin(), c.importOptions.end());
        importOk(writeRaw("in.raw", "Metres"), job, options);
        const std::string out = path("out." + c.format);
        // Removed first, so a refused export can be seen to create no file.
        fs::remove(out);
        const Result r = cli({"export", job, "--format", c.format, "-o", out});
        if (c.refusal != nullptr) {
            expectFailure(r, kExitFailed, c.refusal, what);
            EXPECT_FALSE(fs::exists(out)) << what;
            continue;
        }
        ASSERT_EQ(r.status, kExitOk) << what << r.err;
        const auto lines = crlfLines(out);
        ASSERT_GT(lines.size(), 5u) << what;
        EXPECT_EQ(lines[0].substr(0, 5), c.format == "tds" ? "JB,NM" : "UNIT ") << what;
    }

    // The field book in 2D.
    const std::string job = path("job.lvj");
    importOk(writeRaw("in.raw", "Metres"), job, {"--dist", "M"});
    const Result r = cli({"export", job, "--format", "fbk", "--2d", "-o", path("2d.fbk")});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(crlfLines(path("2d.fbk")).at(6), "NE 1 1000.0000 2000.0000 \"CONTROL\"");
}

TEST_F(CliTest, ExportWithNothingToExportFailsWithTheLibraryMessage) {
    const std::string job = path("job.lvj");
    // A job holding only a comment, so no record has coordinates.
    importOk(writeRaw("in.raw", "Metres", {"CO,nothing but a comment"}), job);
    for (const char* format : {"coord-ascii", "civilsoft"}) {
        const std::string out = path("out.txt");
        const Result r = cli({"export", job, "--format", format, "-o", out});
        EXPECT_EQ(r.status, kExitFailed) << format;
        EXPECT_EQ(r.out, "");
        // The library's own message comes first as an info line, then the error with code -30.
        EXPECT_EQ(linesOf(r.err),
                  (std::vector<std::string>{
                      "linvale-cli: No valid coordinate data to export. File not created.",
                      "linvale-cli: error: no record qualified for the export (code -30)"}));
        EXPECT_FALSE(fs::exists(out)) << format;
    }
    // The DXF and LandSoft exports write their empty files.
    for (const char* format : {"dxf", "landsoft"}) {
        // dxf and landsoft still succeed, writing files without points.
        const Result r = cli({"export", job, "--format", format, "-o", path("empty.txt")});
        EXPECT_EQ(r.status, kExitOk) << format << r.err;
    }
}

TEST_F(CliTest, ExportReportsTheNamesItsFormatCannotTake) {
    const std::string job = path("job.lvj");
    // Two names the sdr format cannot take; 123456 is cut to its last four characters, 3456.
    importOk(writeRaw("in.raw", "Metres",
                      {"MP,A7,,1.0000,2.0000,3.0000,", "MP,123456,,1.0000,2.0000,3.0000,"}),
             job);
    const std::string out = path("out.sdr");
    Result r;
    {
        // HOME points into the test folder so the check log lands in its linvale folder; it is
        // restored when the block ends.
        const linvale::test::ScopedEnv home({{"HOME", path("").c_str()}});
        r = cli({"export", job, "--format", "sdr", "-o", out});
    }
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_NE(r.err.find("2 point name(s) the SDR2x Format cannot take"), std::string::npos)
        << r.err;
    const std::string log = readFile(path("linvale/compchk.txt"));
    EXPECT_NE(log.find("Instrument/Format Type: SDR2x Format"), std::string::npos) << log;
    EXPECT_NE(log.find("Truncated to [3456]"), std::string::npos) << log;
    const auto lines = crlfLines(out);
    ASSERT_EQ(lines.size(), 4u);  // header, job, title note, the cut name
    EXPECT_EQ(lines[3].substr(0, 8), "08KI3456");
}

TEST_F(CliTest, AsciiImportReadsLinesWithAFieldDefinition) {
    const std::string input = path("points.txt");
    // Mixed line ends, a blank line, a line with too few fields, and one line without an
    // elevation.
    std::ofstream(input, std::ios::binary) << "101,500.5,300.25,12.5,TREE\r\n"
                                              "\r\n"
                                              "102,600.0\r\n"
                                              "103,700.0,400.0\n";
    const std::string job = path("points.lvj");
    const Result r = cli({"import", input, "--format", "ascii", "-o", job, "--no-calc"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    // The short line is the one invalid record; the blank line gives no record at all.
    EXPECT_EQ(r.err,
              "linvale-cli: Found 1 invalid record(s) in the ASCII file. They are imported as "
              "deleted comment records.\n"
              "linvale-cli: 3 records read, 1 invalid line\n");
    const auto records = dump({job});
    ASSERT_EQ(records.size(), 4u);  // the job file's title comment first
    EXPECT_EQ(valueOf(records[1], "SC"), "7");
    EXPECT_EQ(valueOf(records[1], "PtNum"), "\"101\"");
    expectToken(valueOf(records[1], "Easting"), "300.25", "E");
    EXPECT_EQ(valueOf(records[1], "Code"), "\"TREE\"");
    // The invalid line is kept as a deleted comment: SC 0, Status 2, with the line as its note.
    EXPECT_EQ(valueOf(records[2], "SC"), "0");
    EXPECT_EQ(valueOf(records[2], "Status"), "2");
    EXPECT_EQ(valueOf(records[2], "Notes"), "\"102,600.0\"");
    expectToken(valueOf(records[3], "Elev"), "0", "a missing elevation");

    std::ofstream(input, std::ios::binary) << "7  300.25   500.5\n";
    // A field definition with spaces reads whitespace-separated values, so 300.25 is E and 500.5
    // is N.
    const Result spaced =
        cli({"import", input, "--format", "ascii", "-o", job, "--fields", "PtName E N"});
    ASSERT_EQ(spaced.status, kExitOk) << spaced.err;
    const auto records2 = dump({job});
    ASSERT_EQ(records2.size(), 2u);
    expectToken(valueOf(records2[1], "Northing"), "500.5", "N");

    const Result missing = cli({"import", path("nope.txt"), "--format", "ascii", "-o", job});
    expectFailure(missing, kExitFailed, "(code -18)", "a missing input");

    // dump reads what import reads, and writes no file of the user's.
    const auto before = std::distance(std::filesystem::directory_iterator(path("")),
                                      std::filesystem::directory_iterator());
    const auto direct = dump({input, "--format", "ascii", "--fields", "PtName E N"});
    ASSERT_EQ(direct.size(), 1u) << "the records alone, without a job file's title";
    expectToken(valueOf(direct[0], "Northing"), "500.5", "N");
    // The folder's entry count is the same before and after the dump, so the dump created no file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path("")),
                            std::filesystem::directory_iterator()),
              before);
    expectFailure(cli({"dump", job, "--fields", "PtName,N,E"}), kExitUsage,
                  "option --fields applies to --format ascii only", "--fields without ascii");
}

// A job slot for calling the shared routing directly, deleted whatever
// happens.
class DirectSlot {
  public:
    // Creates job slot 0 and deletes it in the destructor, so an ASSERT that returns early still
    // frees the slot.
    DirectSlot() {
        int err = 0;
        CreateJob(0, &err);
        EXPECT_EQ(err, 0);
    }
    ~DirectSlot() {
        int err = 0;
        DeleteTheJob(0, &err);
    }
    DirectSlot(const DirectSlot&) = delete;
    DirectSlot& operator=(const DirectSlot&) = delete;
    int id() const { return 0; }
};

// linvale-cli imports and exports through the program's Import Job and
// Export Job routing: for the same input, settings and options it writes
// the very files the shared functions write when called directly.
TEST_F(CliTest, ImportAndExportWriteTheFilesOfTheSharedRouting) {
    writeHive({"\"Distance\"=\"M\""});
    // Both runs share this environment, the hive and HOME, so their files can be compared byte for
    // byte.
    const linvale::test::ScopedEnv fixed(
        {{"SOURCE_DATE_EPOCH", "86400"}, {"TZ", "UTC"}, {"HOME", path("").c_str()}});
    const std::string samples = std::string(LINVALE_SOURCE_DIR) + "/samples/";

    struct Import {
        const char* cliFormat;
        std::string_view format;
        const char* sample;
    };
    const Import imports[] = {
        {"raw", "Quarn Raw", "topo.raw"},
        {"rc1", "RC-1 All", "survey.rc1"},
        {"vxa", "VX-A Format", "survey.vxa"},
        {"vxb", "VX-B Format", "survey.vxb"},
        {"vxc", "VX-C Format", "survey.vxc"},
        {"vxg-internal", "VX-G Internal Data", "internal.001"},
        {"vxh-internal", "VX-H Internal Data", "internal.001"},
        {"ascii", "ASCII Coordinate", "points.txt"},
    };
    const std::string job = path("job.lvj");
    for (const Import& c : imports) {
        SCOPED_TRACE(c.cliFormat);
        const std::string input = samples + c.sample;
        const Result r = cli({"import", input, "--format", c.cliFormat, "-o", job, "--no-calc"});
        ASSERT_EQ(r.status, kExitOk) << r.err;
        const std::string byCli = readFile(job);
        // Removed so that the comparison reads only what runImport writes.
        fs::remove(job);

        // As linvale-cli loads: without the calculation of the loader.
        SetDeferReprocess(1);
        JobSettings settings = frontend::loadDefaultJobSettings(frontend::Profile::forProgram());
        const DirectSlot slot;
        const frontend::ImportOutcome outcome = frontend::runImport(
            *frontend::findImportFormat(c.format), input, job, slot.id(), settings);
        ASSERT_EQ(outcome.result, frontend::ImportResult::Done) << outcome.cause;
        EXPECT_EQ(readFile(job), byCli);
    }

    // The exports of the calculated sample job.
    const std::string topo = path("topo.lvj");
    // Calculated on import, with its log at reproc.txt, the same path the direct run sets below.
    importOk(samples + "topo.raw", topo, {"--log", path("reproc.txt")});
    struct Export {
        std::vector<std::string> cliArgs;
        std::string_view format;  // empty: linvale-cli's plain coordinate list
        void (*options)(frontend::ExportRequest&);
    };
    // Static, so the captureless lambdas below, stored as plain function pointers, can reach it.
    static const auto fields =
        frontend::FieldDefinition::parse("PtName|E|N", frontend::FieldMode::Export, 3);
    // Checked before any lambda dereferences it.
    ASSERT_TRUE(fields);
    const Export exports[] = {
        {{"raw"}, "Quarn Raw", nullptr},
        {{"ascii", "--fields", "PtName|E|N", "--decimals", "3"},
         "ASCII Coordinate",
         [](frontend::ExportRequest& r) { r.asciiFields = &*fields; }},
        {{"coord-ascii", "--delimiter", "space", "--2d"},
         "",
         [](frontend::ExportRequest& r) {
             r.delimiter = LV_ASCII_SPACE;
             r.coordinates.withElevation = 0;
         }},
        {{"civilsoft", "--decimals", "2"},
         "Civilsoft Format",
         [](frontend::ExportRequest& r) { r.coordinates.decimals = 2; }},
        {{"dxf", "--codes", "--text-height", "2.5", "--stakeout"},
         "DXF Format",
         [](frontend::ExportRequest& r) {
             r.dxf.withCodes = 1;
             r.dxf.textHeight = 2.5;
             r.dxf.withStakeout = 1;
         }},
        {{"landsoft"}, "Land Soft - Topocomp", nullptr},
        {{"sdr"}, "SDR2x Format", nullptr},
        {{"trps"}, "TRPS", nullptr},
        {{"tds"}, "TDS Format", nullptr},
        {{"fbk", "--2d"},
         "SoftDesk Field Book",
         [](frontend::ExportRequest& r) { r.coordinates.withElevation = 0; }},
    };
    // The same path for both: the SDR and TDS files name the file they are.
    const std::string out = path("out.txt");
    for (const Export& c : exports) {
        SCOPED_TRACE(describe(c.cliArgs));
        std::vector<std::string> args = {"export", topo, "-o", out, "--format"};
        args.insert(args.end(), c.cliArgs.begin(), c.cliArgs.end());
        const Result r = cli(args);
        ASSERT_EQ(r.status, kExitOk) << r.err;
        const std::string byCli = readFile(out);
        fs::remove(out);

        // As linvale-cli exports: the job file opened and calculated first.
        SetDeferReprocess(1);
        JobSettings settings = frontend::loadDefaultJobSettings(frontend::Profile::forProgram());
        const DirectSlot slot;
        // Loads the job file into the slot as a job (LV_FILE_JOB) with the same settings.
        const frontend::ImportOutcome opened =
            frontend::loadDataFile(topo, "", LV_FILE_JOB, slot.id(), settings);
        ASSERT_EQ(opened.result, frontend::ImportResult::Done) << opened.cause;
        LinvaleDll_SetCalcLogPath(path("reproc.txt").c_str());
        int count = 0;
        int err = 0;
        // The calculation returns the coordinate table. Its entries are copied before
        // FreeCoordTbl, and a null table gives an empty vector.
        CoordTbl* table = ReprocessEx(slot.id(), &settings, nullptr, &count, &err);
        const std::vector<CoordTbl> entries(table, table + (table != nullptr ? count : 0));
        FreeCoordTbl(table);
        ASSERT_EQ(err, 0);

        frontend::ExportRequest request;
        request.path = out;
        request.job = slot.id();
        // recordCount is the number of records the load reported.
        request.recordCount = opened.records;
        request.settings = settings;
        request.table = entries;
        if (c.options != nullptr) {
            c.options(request);
        }
        // An empty format string selects the plain coordinate list.
        const frontend::ExportFormat& format = c.format.empty()
                                                   ? frontend::coordinateListFormat()
                                                   : *frontend::findExportFormat(c.format);
        const frontend::ExportOutcome outcome = frontend::runExport(format, request);
        ASSERT_EQ(outcome.result, frontend::ExportResult::Done) << outcome.message;
        EXPECT_EQ(readFile(out), byCli);
        // Rules out a match where both sides wrote an empty file.
        EXPECT_FALSE(byCli.empty());
    }
}

TEST_F(CliTest, HelpAndVersionExitZero) {
    struct Case {
        std::vector<std::string> args;
        const char* pattern;
    };
    // --help wins over errors elsewhere in the arguments, so "import --bogus --help" still prints
    // usage and exits 0. The version is three dot-separated numbers on a single line.
    const Case cases[] = {
        {{"--help"}, "^usage: linvale-cli COMMAND"},
        {{"-h"}, "^usage: linvale-cli COMMAND"},
        {{"import", "--help"}, "^usage: linvale-cli import "},
        {{"import", "--bogus", "--help"}, "^usage: linvale-cli import "},
        {{"dump", "--help"}, "^usage: linvale-cli dump "},
        {{"export", "-h"}, "^usage: linvale-cli export "},
        {{"--version"}, "^linvale-cli [0-9]+\\.[0-9]+\\.[0-9]+\n$"},
    };
    for (const Case& c : cases) {
        const Result r = cli(c.args);
        EXPECT_EQ(r.status, kExitOk) << describe(c.args);
        EXPECT_TRUE(std::regex_search(r.out, std::regex(c.pattern))) << describe(c.args) << r.out;
        // Help and version write to standard output only.
        EXPECT_EQ(r.err, "") << describe(c.args);
    }
}

}  // namespace
}  // namespace linvale::cli::test
