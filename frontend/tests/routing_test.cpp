// Import Job and Export Job as the program and linvale-cli route them: the
// format tables, real imports and exports through every route, the
// refusals and the formats whose converters are not built yet; the
// point-name check step; the results of downloads and uploads.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "linvale/frontend/export_refusals.h"
#include "linvale/frontend/export_routing.h"
#include "linvale/frontend/import_routing.h"
#include "linvale/frontend/name_check.h"
#include "linvale/frontend/transfer_results.h"
#include "linvale/linvale.h"
#include "linvale/test/job_settings.h"
#include "linvale/test/job_slot.h"
#include "linvale/test/scratch.h"

namespace linvale::frontend {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes; a file that cannot be opened yields an empty string, because the
// unopened stream gives no characters.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, std::string_view bytes) {
    // Binary mode keeps CR LF pairs exactly as written; the temporary stream is flushed and closed
    // at the end of the statement.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file's lines; every one must end with CR LF.
std::vector<std::string> crlfLines(const fs::path& path) {
    // getline splits on LF only, so each line should still end with its CR; a line without one is
    // reported as a failure but still returned, and a final line without LF is read as well.
    std::vector<std::string> lines;
    std::istringstream in(readFile(path));
    for (std::string line; std::getline(in, line);) {
        EXPECT_TRUE(!line.empty() && line.back() == '\r') << path << ": " << line;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// Bundled samples are found under the source tree named by LINVALE_SOURCE_DIR, not the working
// folder.
fs::path sample(std::string_view name) {
    return fs::path(LINVALE_SOURCE_DIR) / "samples" / name;
}

using test::JobSlot;

// Each test with a folder and settings hives of its own, and a fixed time
// for the files that carry one.
class Routing : public ::testing::Test {
  protected:
    // Paths inside this test's temporary folder.
    fs::path path(std::string_view name) const { return m_dir / name; }
    // Writes machine.reg as registry export text with one section under the program's settings key
    // and one value per line, each ending in CR LF; it replaces any earlier file.
    void writeHive(std::string_view section, const std::vector<std::string>& values) const {
        std::string text =
            "Windows Registry Editor Version 5.00\r\n\r\n[Software\\Quarn\\Linvale\\" +
            std::string(section) + "]\r\n";
        for (const std::string& v : values) {
            text += v + "\r\n";
        }
        writeFile(m_dir / "machine.reg", text);
    }

    // Declared before m_env, whose initializer reads it: members are built in declaration order,
    // so swapping the two would use m_dir before it exists.
    test::TempDir m_dir;

  private:
    // The hive variables send the program's settings to files in this folder, and a zero
    // SOURCE_DATE_EPOCH with TZ UTC fixes the time printed in files such as the name-check log.
    test::ScopedEnv m_env{{"LINVALE_MACHINE_HIVE", (m_dir / "machine.reg").c_str()},
                          {"LINVALE_USER_HIVE", (m_dir / "user.reg").c_str()},
                          {"SOURCE_DATE_EPOCH", "0"},
                          {"TZ", "UTC"}};
};

// ---- Import -----------------------------------------------------------

TEST(ImportFormats, TheImportFiltersOrderIdsAndRoutes) {
    using enum ImportRoute;
    // One row per filter entry in filter order: the name, its string resource id, the route
    // runImport takes, and the file type a data-file reader gets; routes other than DataFile carry
    // -1.
    struct Expected {
        std::string_view name;
        int stringId;
        ImportRoute route;
        int fileType;
    };
    const Expected expected[] = {
        {"RC-1 All", 61236, DataFile, 0},
        {"VX-A Format", 61237, DataFile, 1},
        {"VX-B Format", 61437, DataFile, 9},
        {"VX-C Format", 61238, DataFile, 7},
        {"RaptorA Database", 61241, Database, -1},
        {"RaptorB Database", 121, Database, -1},
        {"VX-H Pre-Installed Software", 125, PreInstalled, -1},
        {"ASCII Coordinate", 61239, Ascii, -1},
        {"Quarn Raw", 61240, DataFile, 6},
        {"VX-G Internal Data", 111, DataFile, 11},
        {"VX-H Internal Data", 124, DataFile, 14},
    };
    const std::vector<ImportFormat>& formats = importFormats();
    // The size check plus the row loop pins both the members of the filter and their order.
    ASSERT_EQ(formats.size(), std::size(expected));
    for (std::size_t i = 0; i < formats.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(formats[i].name, expected[i].name);
        EXPECT_EQ(formats[i].stringId, expected[i].stringId);
        EXPECT_EQ(formats[i].route, expected[i].route);
        EXPECT_EQ(formats[i].fileType, expected[i].fileType);
        // findImportFormat returns a pointer into the same table, not to a copy.
        EXPECT_EQ(findImportFormat(expected[i].name), &formats[i]);
    }
    // The lookup is exact, including letter case.
    EXPECT_EQ(findImportFormat("quarn raw"), nullptr) << "names as the filter spells them";
    EXPECT_EQ(findImportFormat("DXF Format"), nullptr) << "an export format only";
}

// Every reader route imports its bundled sample into the slot and writes
// the job file, which reads back with the same records after its title.
TEST_F(Routing, EveryReaderRouteImportsItsSample) {
    // Each case gives the format name, the bundled sample, the record count its import yields, and
    // the type of the first record.
    struct Case {
        std::string_view format;
        const char* sample;
        int records;
        int firstSc;
    };
    const Case cases[] = {
        {"RC-1 All", "survey.rc1", 13, LV_SC_ST},
        {"VX-A Format", "survey.vxa", 7, LV_SC_MP},
        {"VX-B Format", "survey.vxb", 5, LV_SC_MP},
        {"VX-C Format", "survey.vxc", 10, LV_SC_MP},
        // The title comment, then the 13 lines after the 11 settings lines.
        {"Quarn Raw", "topo.raw", 14, LV_SC_CO},
        {"VX-G Internal Data", "internal.001", 7, LV_SC_CO},
        {"VX-H Internal Data", "internal.001", 7, LV_SC_CO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const ImportFormat* format = findImportFormat(c.format);
        ASSERT_NE(format, nullptr);
        const fs::path job = path("imported.lvj");
        // Removing the job file first makes the line count below belong to this import alone.
        fs::remove(job);
        JobSettings settings = test::metreDegrees();
        {
            // The block limits the first slot to the import and its checks, before the file is
            // read into a second slot.
            const JobSlot slot;
            const ImportOutcome outcome =
                runImport(*format, sample(c.sample), job, slot.id(), settings);
            ASSERT_EQ(outcome.result, ImportResult::Done) << outcome.cause;
            EXPECT_EQ(outcome.records, c.records);
            EXPECT_EQ(outcome.message, "");
            EXPECT_EQ(slot.record(0).SC, c.firstSc);
            EXPECT_NE(slot.record(c.records - 1).SC, -1) << "the last record is in the slot";
            // The job file's header, then the records; a raw file's title is
            // already the header's first line.
            const int titles = c.format == "Quarn Raw" ? 1 : 0;
            // The job file holds 12 header lines plus one per record; the raw import's first
            // record is its title comment, which is already the header's first line, so there is
            // one line fewer.
            EXPECT_EQ(crlfLines(job).size(), static_cast<std::size_t>(12 + c.records - titles));
        }
        const JobSlot reread;
        JobSettings fromFile = test::metreDegrees();
        // Reading the written file back as LV_FILE_JOB into a second slot checks that the file
        // holds every record.
        const ImportOutcome back = loadDataFile(job, "", LV_FILE_JOB, reread.id(), fromFile);
        ASSERT_EQ(back.result, ImportResult::Done) << back.cause;
        // The job file leads with a title comment of its own; a raw file's
        // title is that same line.
        EXPECT_EQ(back.records, c.records + (c.format == "Quarn Raw" ? 0 : 1));
    }
}

TEST_F(Routing, AsciiRouteReadsWithTheGivenOrTheStoredDefinition) {
    const ImportFormat* format = findImportFormat("ASCII Coordinate");
    ASSERT_NE(format, nullptr);
    const fs::path source = path("points.txt");
    const fs::path job = path("points.lvj");

    // The given definition: comma-separated, northing after easting.
    writeFile(source, "101,300.25,500.5,12.5,TREE\r\n\r\n102,600.0\r\n");
    // ASSERT_TRUE confirms parse produced a definition before &*given uses it.
    const auto given = FieldDefinition::parse("PtName,E,N,Z,Code", FieldMode::Import, 4);
    ASSERT_TRUE(given);
    {
        const JobSlot slot;
        JobSettings settings = test::metreDegrees();
        // The definition is passed by pointer; without one, the stored definition is used, as the
        // second half shows.
        const ImportOutcome outcome = runImport(*format, source, job, slot.id(), settings, &*given);
        ASSERT_EQ(outcome.result, ImportResult::Done) << outcome.cause;
        EXPECT_EQ(outcome.records, 2) << "the empty line is skipped";
        EXPECT_EQ(outcome.invalidLines, 1);
        EXPECT_EQ(outcome.message, invalidAsciiRecordsMessage(1));
        EXPECT_DOUBLE_EQ(slot.record(0).Northing, 500.5);
        EXPECT_DOUBLE_EQ(slot.record(0).Easting, 300.25);
        EXPECT_STREQ(slot.record(1).Notes, "102,600.0");
        // 12 header lines plus the two records.
        EXPECT_EQ(crlfLines(job).size(), 12u + 2u);
    }

    // No definition given: the stored import definition, here tab-separated.
    writeHive("ASCII", {"\"Import\"=\"PtName|E|N\""});
    writeFile(source, "7\t300.25\t500.5\n");
    const JobSlot slot;
    JobSettings settings = test::metreDegrees();
    // No job path is given here; only the slot is checked.
    const ImportOutcome outcome = runImport(*format, source, "", slot.id(), settings);
    ASSERT_EQ(outcome.result, ImportResult::Done) << outcome.cause;
    EXPECT_EQ(outcome.records, 1);
    EXPECT_EQ(outcome.invalidLines, 0);
    EXPECT_EQ(outcome.message, "");
    EXPECT_DOUBLE_EQ(slot.record(0).Northing, 500.5);
}

// A failed import leaves the slot created (with what it holds), the source
// and an older job file of the same name as they were: the caller decides.
TEST_F(Routing, FailedImportsDeleteNothingTheCallerOwns) {
    // A source that does not exist, a job in a folder that does not exist, and an older job file
    // that must survive.
    const fs::path missing = path("missing.rc1");
    const fs::path nowhere = path("no-folder/job.lvj");
    const fs::path oldJob = path("old.lvj");
    writeFile(oldJob, "an older job\r\n");
    struct Case {
        std::string_view format;
        fs::path source;
        fs::path job;
        int code;
        std::string cause;
    };
    // Each route reports its own code and cause; the ASCII route into a missing folder gives code
    // 0 and a cause naming both files.
    const Case cases[] = {
        {"RC-1 All", missing, oldJob, LV_ERR_OPEN_INPUT,
         "cannot open input file '" + missing.string() + "'"},
        {"ASCII Coordinate", missing, oldJob, LV_ERR_OPEN_INPUT,
         "cannot open input file '" + missing.string() + "'"},
        {"Quarn Raw", sample("topo.raw"), nowhere, LV_ERR_CREATE,
         "cannot create '" + nowhere.string() + "'"},
        {"ASCII Coordinate", sample("points.txt"), nowhere, 0,
         "cannot import '" + sample("points.txt").string() + "' into '" + nowhere.string() + "'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.cause);
        const JobSlot slot;
        JobSettings settings = test::metreDegrees();
        const ImportOutcome outcome =
            runImport(*findImportFormat(c.format), c.source, c.job, slot.id(), settings);
        EXPECT_EQ(outcome.result, ImportResult::Failed);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_EQ(outcome.message, kErrorOpeningFile);
        EXPECT_EQ(outcome.cause, c.cause);
        // The slot stays in use after the failure; freeing it is left to the caller.
        EXPECT_TRUE(slot.inUse());
        EXPECT_EQ(readFile(oldJob), "an older job\r\n");
        // No route creates the missing folder.
        EXPECT_FALSE(fs::exists(path("no-folder")));
    }
    // The sample read by the failed ASCII import is still there.
    EXPECT_TRUE(fs::exists(sample("points.txt")));
}

TEST_F(Routing, AnInputWithoutRecordsIsNoData) {
    // Only blank lines, and an empty file: neither holds a record, so both give NoData, zero
    // records and kNoDataInFile.
    writeFile(path("empty.txt"), "\r\n   \r\n");
    writeFile(path("empty.rc1"), "");
    for (const auto& [format, source] : {std::pair{"ASCII Coordinate", path("empty.txt")},
                                         std::pair{"RC-1 All", path("empty.rc1")}}) {
        SCOPED_TRACE(format);
        const JobSlot slot;
        JobSettings settings = test::metreDegrees();
        const ImportOutcome outcome =
            runImport(*findImportFormat(format), source, "", slot.id(), settings);
        EXPECT_EQ(outcome.result, ImportResult::NoData);
        EXPECT_EQ(outcome.records, 0);
        EXPECT_EQ(outcome.message, kNoDataInFile);
    }
}

// ---- Export -----------------------------------------------------------

TEST(ExportFormats, TheExportFiltersOrderIdsCriteriaAndRoutes) {
    using enum ExportRoute;
    // Per entry: the name, the string id, whether point names must be numeric (1) and their
    // greatest length (the two criteria the name check takes), and the route runExport takes.
    struct Expected {
        std::string_view name;
        int stringId;
        int numericOnly;
        int maxLength;
        ExportRoute route;
    };
    // Two entries share one route and the same limits: numeric names of at most four characters.
    const Expected expected[] = {
        {"ASCII Coordinate", 61239, 0, 16, Ascii},
        {"DXF Format", 61222, 0, 16, Dxf},
        {"Quarn Raw", 61224, 0, 16, QuarnRaw},
        {"SDR2x Format", 61226, 1, 4, Sdr2x},
        {"RaptorA Database", 61229, 1, 9, RaptorA},
        {"RaptorB Database", 122, 1, 9, RaptorB},
        {"VX-H Pre-Installed DB", 127, 0, 16, PreInstalled},
        {"TDS Format", 61227, 1, 16, Tds},
        {"SoftDesk Field Book", 61228, 1, 16, SoftDeskFieldBook},
        {"Civilsoft Format", 139, 1, 16, Civilsoft},
        {"TRPS", 100, 1, 4, Sdr2x},
        {"Land Soft - Topocomp", 116, 1, 16, LandSoft},
        {"MOSS Format", 32796, 0, 32, Moss},
    };
    const std::vector<ExportFormat>& formats = exportFormats();
    ASSERT_EQ(formats.size(), std::size(expected));
    for (std::size_t i = 0; i < formats.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(formats[i].name, expected[i].name);
        EXPECT_EQ(formats[i].stringId, expected[i].stringId);
        EXPECT_EQ(formats[i].numericOnly, expected[i].numericOnly);
        EXPECT_EQ(formats[i].maxLength, expected[i].maxLength);
        EXPECT_EQ(formats[i].route, expected[i].route);
        EXPECT_EQ(findExportFormat(expected[i].name), &formats[i]);
    }
    EXPECT_EQ(findExportFormat("VX-H Pre-Installed Software"), nullptr) << "the import's name";
    // linvale-cli's plain list is checked as "ASCII Coordinate" but is no
    // entry of the filter.
    const ExportFormat& list = coordinateListFormat();
    EXPECT_EQ(list.route, CoordinateList);
    EXPECT_EQ(list.name, "ASCII Coordinate");
    // Looking up the list's name finds the filter's ASCII entry, so the plain list is reached only
    // through coordinateListFormat.
    EXPECT_EQ(findExportFormat(list.name)->route, Ascii);
}

// The job of topo.raw, calculated, in a slot of its own.
class ExportRouting : public Routing {
  protected:
    // Imports the bundled raw sample into this fixture's slot without a job file, then computes
    // coordinates for the job.
    void SetUp() override {
        JobSettings settings = test::metreDegrees();
        const ImportOutcome loaded = runImport(*findImportFormat("Quarn Raw"), sample("topo.raw"),
                                               "", m_slot.id(), settings);
        ASSERT_EQ(loaded.result, ImportResult::Done) << loaded.cause;
        m_count = loaded.records;
        // Keeps the calculation log inside the test folder.
        LinvaleDll_SetCalcLogPath(path("reproc.txt").c_str());
        int count = 0;
        int err = 0;
        // ReprocessEx returns a table that the caller frees with FreeCoordTbl; its entries are
        // copied into m_table first, and a null table copies nothing.
        CoordTbl* table = ReprocessEx(m_slot.id(), &settings, nullptr, &count, &err);
        m_table.assign(table, table + (table != nullptr ? count : 0));
        FreeCoordTbl(table);
        // err is checked only after the table is freed, so a failing ASSERT leaves nothing
        // allocated.
        ASSERT_EQ(err, 0);
    }

    // Every request starts from the slot, its record count, fresh settings and the computed table;
    // each case changes only what it tests.
    ExportRequest request(std::string_view file) const {
        ExportRequest r;
        r.path = path(file);
        r.job = m_slot.id();
        r.recordCount = m_count;
        r.settings = test::metreDegrees();
        r.table = m_table;
        return r;
    }

    JobSlot m_slot;
    int m_count = 0;
    std::vector<CoordTbl> m_table;
};

// Every route through runExport writes its file: checked by a line the
// sample's first control point (MP 1: N 1000, E 1000, Z 100, CONTROL) or
// the format's header gives.
TEST_F(ExportRouting, EveryRouteWritesItsFile) {
    // Export definition of name, northing, easting and code; the expected line shows tab
    // separators and two decimals.
    const auto tab = FieldDefinition::parse("PtName|N|E|Code", FieldMode::Export, 2);
    ASSERT_TRUE(tab);
    struct Case {
        const ExportFormat* format;
        std::string what;
        // Changes applied to the request before the export; null leaves the request as built.
        std::function<void(ExportRequest&)> options;
        std::string line;  // a line of the file
    };
    const ExportFormat& list = coordinateListFormat();
    // Each expected text is the start of one line: the first control point, or a header line the
    // format begins with.
    const Case cases[] = {
        {findExportFormat("ASCII Coordinate"), "stored definition", nullptr,
         "1,1000.0000,1000.0000,100.0000,CONTROL"},
        {findExportFormat("ASCII Coordinate"), "given definition",
         [&tab](ExportRequest& r) { r.asciiFields = &*tab; }, "1\t1000.00\t1000.00\tCONTROL"},
        {findExportFormat("DXF Format"), "codes",
         [](ExportRequest& r) {
             // With codes on, the point's code appears as text, which the CONTROL line finds.
             r.dxf.withCodes = 1;
             r.dxf.textHeight = 2.5;
         },
         "CONTROL"},
        {findExportFormat("Quarn Raw"), "", nullptr, "MP,1,,1000.0000,1000.0000,100.0000,CONTROL"},
        {findExportFormat("SDR2x Format"), "", nullptr, "00NMSDR20V03-05"},
        {findExportFormat("TRPS"), "", nullptr, "00NMSDR20V03-05"},
        {findExportFormat("TDS Format"), "", nullptr, "JB,NM"},
        {findExportFormat("SoftDesk Field Book"), "2D",
         [](ExportRequest& r) { r.coordinates.withElevation = 0; },
         "NE 1 1000.0000 1000.0000 \"CONTROL\""},
        {findExportFormat("Civilsoft Format"), "2 decimals",
         [](ExportRequest& r) { r.coordinates.decimals = 2; },
         "STORE 1 1000.00 1000.00 100.00 *CONTROL"},
        {findExportFormat("Land Soft - Topocomp"), "", nullptr, "1         1           2"},
        {&list, "space", [](ExportRequest& r) { r.delimiter = LV_ASCII_SPACE; },
         "1 1000.0000 1000.0000 100.0000 CONTROL"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.format, nullptr);
        SCOPED_TRACE(std::string(c.format->name) + " " + c.what);
        // Every case uses the same output name, removed first so a file left by the previous case
        // cannot satisfy the check.
        ExportRequest r = request("out.txt");
        fs::remove(r.path);
        if (c.options) {
            c.options(r);
        }
        const ExportOutcome outcome = runExport(*c.format, r);
        ASSERT_EQ(outcome.result, ExportResult::Done) << outcome.message;
        EXPECT_EQ(outcome.code, 0);
        EXPECT_EQ(outcome.message, kExportComplete);
        const std::vector<std::string> lines = crlfLines(r.path);
        bool found = false;
        for (const std::string& line : lines) {
            // rfind from position 0 matches only at the line's start, acting as a starts-with
            // test.
            found = found || line.rfind(c.line, 0) == 0;
        }
        EXPECT_TRUE(found) << "no line begins with \"" << c.line << "\" in\n" << readFile(r.path);
    }
}

// The program's export options reach the files of the formats that read
// them; values no dialog would give are not passed on.
TEST_F(ExportRouting, TheProgramsExportOptionsReachTheFiles) {
    struct Case {
        const ExportFormat* format;
        std::string what;
        std::function<void(ExportOptions&)> options;
        std::string line;  // a line of the file
    };
    // applyExportOptions copies only the options each format reads and ignores values out of
    // range: precision 12 falls back to four decimals, that format's own decimals of 0 fall back
    // to four, and delimiter 7 falls back to commas.
    const Case cases[] = {
        {findExportFormat("ASCII Coordinate"), "2 decimals",
         [](ExportOptions& o) { o.precision = 2; }, "1,1000.00,1000.00,100.00,CONTROL"},
        {findExportFormat("ASCII Coordinate"), "decimals out of range",
         [](ExportOptions& o) { o.precision = 12; }, "1,1000.0000,1000.0000,100.0000,CONTROL"},
        {findExportFormat("Civilsoft Format"), "2D, 3 decimals",
         [](ExportOptions& o) {
             o.civilsoftDecimals = 3;
             o.civilsoft3D = 0;
             o.precision = 7;  // the ASCII export's, not this one's
         },
         "STORE 1 1000.000 1000.000 *CONTROL"},
        {findExportFormat("Civilsoft Format"), "3D, decimals out of range",
         [](ExportOptions& o) { o.civilsoftDecimals = 0; }, "STORE 1 1000.0000 1000.0000 100.0000"},
        {findExportFormat("SoftDesk Field Book"), "2D", [](ExportOptions& o) { o.fbk3D = 0; },
         "NE 1 1000.0000 1000.0000 \"CONTROL\""},
        {findExportFormat("SoftDesk Field Book"), "3D", [](ExportOptions& o) { o.ascii3D = 0; },
         "NEZ 1 1000.0000 1000.0000 100.0000"},
        {findExportFormat("DXF Format"), "codes, height 2.5",
         [](ExportOptions& o) {
             o.includeCodes = true;
             o.textHeight = 2.5;
         },
         "   2.5"},  // the height of the texts
        {&coordinateListFormat(), "2D, space, 3 decimals",
         [](ExportOptions& o) {
             o.ascii3D = 0;
             o.asciiDelimiter = LV_ASCII_SPACE;
             o.precision = 3;
         },
         "1 1000.000 1000.000 CONTROL"},
        {&coordinateListFormat(), "unknown delimiter",
         [](ExportOptions& o) { o.asciiDelimiter = 7; }, "1,1000.0000,1000.0000,100.0000,CONTROL"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.format, nullptr);
        SCOPED_TRACE(std::string(c.format->name) + " " + c.what);
        // Default options, changed only by the case's function.
        ExportOptions options;
        c.options(options);
        ExportRequest r = request("out.txt");
        fs::remove(r.path);
        // The format decides which of the options are copied into the request.
        applyExportOptions(r, *c.format, options);
        const ExportOutcome outcome = runExport(*c.format, r);
        ASSERT_EQ(outcome.result, ExportResult::Done) << outcome.message;
        bool found = false;
        for (const std::string& line : crlfLines(r.path)) {
            found = found || line.rfind(c.line, 0) == 0;
        }
        EXPECT_TRUE(found) << "no line begins with \"" << c.line << "\" in\n" << readFile(r.path);
    }
    // The DXF code texts follow the option.
    ExportOptions without;
    without.includeCodes = false;
    ExportRequest r = request("nocodes.dxf");
    // Without codes, the drawing export writes no code text, so CONTROL appears nowhere in the
    // file.
    applyExportOptions(r, *findExportFormat("DXF Format"), without);
    ASSERT_EQ(runExport(*findExportFormat("DXF Format"), r).result, ExportResult::Done);
    EXPECT_EQ(readFile(r.path).find("CONTROL"), std::string::npos);
}

TEST_F(ExportRouting, TheSelectionChoosesTheRecords) {
    // The two control points, after the title and the job's comment.
    std::vector<int> selection(static_cast<std::size_t>(m_count), 0);
    // Positions 2 and 3 are the sample's two control points; the selection holds one flag per
    // record, with 1 meaning export.
    selection[2] = 1;
    selection[3] = 1;
    ExportRequest r = request("part.raw");
    r.selection = selection;
    ASSERT_EQ(runExport(*findExportFormat("Quarn Raw"), r).result, ExportResult::Done);
    const std::vector<std::string> lines = crlfLines(r.path);
    // 12 header lines, then only the two selected points.
    ASSERT_EQ(lines.size(), 12u + 2u);
    EXPECT_EQ(lines[12], "MP,1,,1000.0000,1000.0000,100.0000,CONTROL");
    EXPECT_EQ(lines[13], "MP,2,,1100.0000,1000.0000,100.0000,CONTROL");

    // A selection that does not match the job is refused, nothing written.
    selection.pop_back();
    // A selection one flag shorter than the job's record count is refused before any file is made.
    r = request("short.raw");
    r.selection = selection;
    const ExportOutcome outcome = runExport(*findExportFormat("Quarn Raw"), r);
    EXPECT_EQ(outcome.result, ExportResult::Failed);
    EXPECT_FALSE(fs::exists(r.path));
}

// The program's refusals, made by runExport itself: nothing is written and
// a file already there stays as it was.
TEST_F(ExportRouting, RefusedExportsLeaveTheFileAsItWas) {
    struct Case {
        const char* format;
        int zeroVa;
        char angleUnit;
        bool refused;
    };
    // Both formats refuse some pairs of zero-VA setting and angle unit and accept others, exactly
    // as the rows list; the message must equal exportRefusal's for the same settings.
    const Case cases[] = {
        {"TDS Format", 1, 'D', true},           {"TDS Format", 0, 'M', true},
        {"TDS Format", 0, 'L', true},           {"TDS Format", 3, 'G', false},
        {"SoftDesk Field Book", 3, 'D', true},  {"SoftDesk Field Book", 0, 'L', true},
        {"SoftDesk Field Book", 0, 'M', false}, {"SoftDesk Field Book", 1, 'D', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " va " + std::to_string(c.zeroVa) + " " + c.angleUnit);
        ExportRequest r = request("refused.txt");
        // A file already in place shows that a refusal writes nothing, while an accepted export
        // replaces it.
        writeFile(r.path, "kept\r\n");
        r.settings.zero_va = c.zeroVa;
        r.settings.angle_unit = c.angleUnit;
        const ExportOutcome outcome = runExport(*findExportFormat(c.format), r);
        if (c.refused) {
            EXPECT_EQ(outcome.result, ExportResult::Failed);
            EXPECT_EQ(outcome.message, exportRefusal(c.format, r.settings));
            EXPECT_NE(outcome.message.find("Export cannot be performed."), std::string::npos);
            EXPECT_EQ(readFile(r.path), "kept\r\n");
        } else {
            EXPECT_EQ(outcome.result, ExportResult::Done) << outcome.message;
            EXPECT_NE(readFile(r.path), "kept\r\n");
        }
    }
}

// The DXF block holds the path in 130 bytes: a path of 129 characters is
// written, a longer one refused before any work, never cut to fit.
TEST_F(ExportRouting, DxfPathThatDoesNotFitIsRefused) {
    const ExportFormat& dxf = *findExportFormat("DXF Format");
    const std::string folder = m_dir.path().string() + "/";
    // A folder under 120 characters keeps the filler length positive in both names below.
    ASSERT_LT(folder.size(), 120u);
    // The filler is sized so folder, filler and the 4-character extension total 129 characters;
    // the refused name is one longer.
    const fs::path fits = folder + std::string(129 - folder.size() - 4, 'a') + ".dxf";
    const fs::path tooLong = folder + std::string(130 - folder.size() - 4, 'b') + ".dxf";
    ASSERT_EQ(fits.native().size(), 129u);
    ASSERT_EQ(tooLong.native().size(), 130u);

    // exportPathRefusal checks the length alone and returns empty text when the path is accepted.
    EXPECT_EQ(exportPathRefusal(dxf, fits), "");
    EXPECT_EQ(exportPathRefusal(dxf, tooLong), "The DXF file path is longer than 129 characters.");
    EXPECT_EQ(exportPathRefusal(*findExportFormat("Quarn Raw"), tooLong), "")
        << "other formats take any path";

    ExportRequest r = request("");
    r.path = fits;
    EXPECT_EQ(runExport(dxf, r).result, ExportResult::Done);
    EXPECT_TRUE(fs::exists(fits));

    r.path = tooLong;
    const ExportOutcome outcome = runExport(dxf, r);
    EXPECT_EQ(outcome.result, ExportResult::Failed);
    EXPECT_EQ(outcome.message, exportPathRefusal(dxf, tooLong));
    EXPECT_FALSE(fs::exists(tooLong));
    // The first 129 characters of the long path: the name a cut path would have.
    const std::string cut = tooLong.native().substr(0, 129);
    EXPECT_FALSE(fs::exists(cut)) << "no file under the cut path";
}

TEST_F(ExportRouting, FailuresAndNothingToExport) {
    // Into a folder that does not exist: the program's message, the code.
    for (const char* name : {"Quarn Raw", "SDR2x Format", "ASCII Coordinate"}) {
        SCOPED_TRACE(name);
        ExportRequest r = request("no-folder/out.txt");
        const ExportOutcome outcome = runExport(*findExportFormat(name), r);
        EXPECT_EQ(outcome.result, ExportResult::Failed);
        EXPECT_EQ(outcome.message, kErrorSavingFile);
        EXPECT_EQ(outcome.code, std::string_view(name) == "ASCII Coordinate" ? 0 : LV_ERR_CREATE);
    }
    EXPECT_FALSE(fs::exists(path("no-folder")));

    // A job with nothing to export: Civilsoft and the plain list abandon
    // without a message of their own (the library has shown one).
    const JobSlot comments(1);
    // A zeroed record with only the comment type and a note, inserted at position 0; a comment has
    // no coordinates to export.
    SurveyRecord comment;
    std::memset(&comment, 0, sizeof comment);
    comment.SC = LV_SC_CO;
    std::strcpy(comment.Notes, "nothing but a comment");
    int err = 0;
    InsertRecIntoCont(&comment, comments.id(), 0, &err);
    ASSERT_EQ(err, 0);
    for (const ExportFormat* format :
         {findExportFormat("Civilsoft Format"), &coordinateListFormat()}) {
        SCOPED_TRACE(format->name);
        ExportRequest r = request("nothing.txt");
        r.job = comments.id();
        r.recordCount = 1;
        // No coordinate table, since the job has no points.
        r.table = {};
        const ExportOutcome outcome = runExport(*format, r);
        EXPECT_EQ(outcome.result, ExportResult::Abandoned);
        EXPECT_EQ(outcome.code, LV_ERR_NOTHING);
        EXPECT_EQ(outcome.message, "");
        // Abandoned with LV_ERR_NOTHING and no message of its own, and no file is created.
        EXPECT_FALSE(fs::exists(r.path));
    }
    // The ASCII export of a job without records abandons too.
    ExportRequest r = request("empty.txt");
    // A record count of 0 abandons the ASCII export even though the fixture's job holds records.
    r.recordCount = 0;
    EXPECT_EQ(runExport(*findExportFormat("ASCII Coordinate"), r).result, ExportResult::Abandoned);
}

// The format's criteria hold for its export whatever was set before: the
// SDR field book takes numbers of at most four digits.
TEST_F(ExportRouting, TheFormatsCriteriaApplyToTheNames) {
    // Two points: A7, which is not a number, and 123456, which has six digits.
    const JobSlot job(1);
    int err = 0;
    int position = 0;
    for (const char* name : {"A7", "123456"}) {
        SurveyRecord r;
        std::memset(&r, 0, sizeof r);
        r.SC = LV_SC_MP;
        std::strcpy(r.PtNum, name);
        r.Northing = 1.0;
        r.Easting = 2.0;
        r.Elev = 3.0;
        // The observation fields are marked unset, so only the coordinates carry values.
        r.HA = r.VA = r.SD = r.HI = r.HT = r.Razim = r.TrueAz = LV_NO_VALUE;
        InsertRecIntoCont(&r, job.id(), position++, &err);
        ASSERT_EQ(err, 0);
    }
    // Looser criteria are set beforehand (any name up to 16 characters), yet the export still
    // applies its own.
    SetPointNameCheckCriteria(0, 16);
    ExportRequest r = request("names.sdr");
    r.job = job.id();
    r.recordCount = position;
    r.table = {};
    ASSERT_EQ(runExport(*findExportFormat("SDR2x Format"), r).result, ExportResult::Done);
    const std::string text = readFile(r.path);
    // The expected text ends with 3456, the last four digits of 123456, and the non-numeric name
    // is left out.
    EXPECT_NE(text.find("08KI3456"), std::string::npos) << text;
    EXPECT_EQ(text.find("A7"), std::string::npos) << text;
}

// ---- The point-name check step ------------------------------------------

TEST_F(Routing, NameCheckReportsTheOffendersAndWritesTheLog) {
    const JobSlot job;
    int err = 0;
    int position = 0;
    // Against numeric names of at most 4 characters, 1 passes, A7 fails for its letter and 123456
    // fails for its length.
    for (const char* name : {"1", "A7", "123456"}) {
        SurveyRecord r;
        std::memset(&r, 0, sizeof r);
        r.SC = LV_SC_MP;
        std::strcpy(r.PtNum, name);
        InsertRecIntoCont(&r, job.id(), position++, &err);
        ASSERT_EQ(err, 0);
    }
    const fs::path folder = path("program");
    // An empty selection checks every record; the log goes into a folder the test never created.
    const NameCheckReport report = checkPointNames(job.id(), "SDR2x Format", 1, 4, {}, folder);
    EXPECT_EQ(report.records, (std::vector<int>{1, 2}));
    EXPECT_TRUE(report.logWritten);
    EXPECT_EQ(report.logPath, folder / "compchk.txt");
    ASSERT_GE(report.lines.size(), 3u);
    // The log's time comes from the fixture's fixed epoch and time zone.
    EXPECT_EQ(report.lines[0],
              "Upload/Export PointName Compatibility Log  -  00:00 Thursday, January 01, 1970");
    EXPECT_EQ(report.lines[1], "Instrument/Format Type: SDR2x Format");
    EXPECT_EQ(report.lines.back(), "END - Upload/Export PointName Compatibility Log");
    EXPECT_EQ(crlfLines(report.logPath), report.lines) << "the file holds what the dialog lists";
    // Log records count from 1, so position 1 shows as Rec# 2, and the name is right-aligned in 16
    // characters.
    EXPECT_NE(readFile(report.logPath).find("Rec#   2: PointName: [              A7]"),
              std::string::npos);

    // Only the selected records; none offending: no log at all.
    fs::remove(report.logPath);
    // Only position 0 is selected, and its name passes.
    const std::vector<int> first = {1, 0, 0};
    const NameCheckReport clean = checkPointNames(job.id(), "SDR2x Format", 1, 4, first, folder);
    EXPECT_TRUE(clean.empty());
    EXPECT_TRUE(clean.lines.empty());
    EXPECT_FALSE(fs::exists(clean.logPath));

    // A log that cannot be written still gives the lines to show.
    writeFile(path("a-file"), "");
    const NameCheckReport unwritten =
        checkPointNames(job.id(), "RC-1", 1, 9, {}, path("a-file") / "sub");
    EXPECT_EQ(unwritten.records, (std::vector<int>{1}));
    EXPECT_FALSE(unwritten.logWritten);
    EXPECT_FALSE(unwritten.lines.empty());
}

// ---- Transfers ------------------------------------------------------------

TEST(TransferResults, DownloadResultTable) {
    using enum ReceivedData;
    struct Case {
        int result;
        int records;
        bool completed;
        std::string_view message;
        ReceivedData received;
    };
    // Result 0 opens the data when records arrived and discards it otherwise; after a cancel or a
    // timeout, received records lead to a save prompt; every other result discards, even with
    // records.
    const Case cases[] = {
        {0, 12, true, "Transfer complete.", Open},
        {0, 0, true, "Download contained no data.", Discard},
        {-7, 3, false, "Transfer cancelled.", AskToSave},
        {-7, 0, false, "Transfer cancelled.", Discard},
        {-4, 3, false, "Transfer timeout.", AskToSave},
        {-4, 0, false, "Transfer timeout.", Discard},
        {-3, 0, false, "Error opening com port. Make sure the correct port is selected.", Discard},
        {-1, 5, false, "Error during transfer.", Discard},
        {-6, 0, false, "Error during transfer.", Discard},
        {-14, 0, false, "Error during transfer.", Discard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.result) + " with " + std::to_string(c.records));
        const DownloadOutcome outcome = downloadOutcome(c.result, c.records);
        EXPECT_EQ(outcome.completed, c.completed);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(outcome.received, c.received);
    }
}

TEST(TransferResults, UploadMessagesAndPrompts) {
    const std::pair<int, std::string_view> messages[] = {
        {0, "Transfer complete."},
        {-7, "Transfer cancelled."},
        {-3, "Error opening com port. Make sure the correct port is selected."},
        {-2, "The selected com port is not available. Please select another port."},
        {-1, "Error during transfer."},
        {-4, "Transfer timeout."},
        {-5, "Unknown communication error occurred."},
    };
    for (const auto& [result, message] : messages) {
        EXPECT_EQ(uploadResultMessage(result), message) << result;
    }
    // rfind at 0 checks only the prompt's opening words.
    EXPECT_EQ(downloadPrompt(LV_FILE_RC1).rfind("Prepare the RC-1 for the DOWNLOAD.", 0), 0u);
    // These three file types share the same prompt opening.
    for (const int fileType : {LV_FILE_VXA, LV_FILE_VXG_INTERNAL, LV_FILE_VXD_RAW}) {
        EXPECT_EQ(downloadPrompt(fileType).rfind("Prepare the Quarn Total Station", 0), 0u);
    }
}

// The job and its file go; the capture file stays while it holds what
// arrived, and goes when it is empty.
TEST_F(Routing, DiscardingADownloadKeepsWhatArrived) {
    const fs::path capture = path("day.raw");
    const fs::path job = path("day.lvj");
    writeFile(capture, "1,MI,1000,1000,100,CTRL\r\n");
    writeFile(job, "CO,Quarn RAW data format V2.00\r\n");
    // The slot is no longer in use after the discard.
    JobSlot slot(2);
    // true means the capture was kept because it holds data; the job file is deleted.
    EXPECT_TRUE(discardReceivedData(capture, job, slot.id()));
    EXPECT_TRUE(fs::exists(capture));
    EXPECT_FALSE(fs::exists(job));
    EXPECT_FALSE(slot.inUse());
    EXPECT_EQ(keptCaptureMessage(capture),
              "The data received is kept in \"" + capture.string() + "\".");
    writeFile(capture, "");
    // An empty capture is deleted, and the call returns false.
    EXPECT_FALSE(discardReceivedData(capture, job, slot.id()));
    EXPECT_FALSE(fs::exists(capture));
    // Files that are not there are no fault.
    EXPECT_FALSE(discardReceivedData(capture, job, slot.id()));
}

}  // namespace
}  // namespace linvale::frontend
