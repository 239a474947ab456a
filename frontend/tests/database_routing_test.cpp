// Import Job and Export Job of the field-software databases: a database
// becomes a job with its raw text kept beside it, a job's coordinates go
// into a database (the whole table with point IDs, a selection through the
// core library), and failures leave no file behind.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "linvale/frontend/database_routing.h"
#include "linvale/frontend/export_routing.h"
#include "linvale/frontend/import_routing.h"
#include "linvale/linvale.h"
#include "linvale/test/job_settings.h"
#include "linvale/test/scratch.h"
#include "raptordb/raptordb.h"

namespace linvale::frontend {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Binary mode writes the bytes without any line-ending translation.
void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Each test gets its own job in slot 0, settings hives inside its own temporary folder, a fixed
// SOURCE_DATE_EPOCH and UTC time.
class DatabaseRouting : public ::testing::Test {
  protected:
    // Members are initialised before this body runs, so m_dir and the environment variables in
    // m_env are already set when machine.reg is written.
    DatabaseRouting() {
        // The temporary files of the conversions go to the program's folder,
        // one of this test's own.
        std::ofstream(m_dir / "machine.reg", std::ios::binary)
            << "Windows Registry Editor Version 5.00\r\n\r\n"
               "[Software\\Quarn\\Linvale\\Dir]\r\n\"App\"=\""
            << m_dir.path().string() << "\"\r\n";
        int err = 0;
        // Any job left in slot 0 is deleted before a fresh one is made.
        DeleteTheJob(0, &err);
        CreateJob(0, &err);
    }
    ~DatabaseRouting() override {
        int err = 0;
        DeleteTheJob(0, &err);
    }
    fs::path path(std::string_view name) const { return m_dir / name; }
    // The record is zeroed and every observation is set to LV_NO_VALUE, so only the name, ID, code
    // and coordinates count. m_count appends each record after the last.
    void add(int sc, const char* name, const char* id, double n, double e, double z,
             const char* code = "") {
        SurveyRecord r;
        std::memset(&r, 0, sizeof r);
        r.SC = sc;
        std::strcpy(r.PtNum, name);
        std::strcpy(r.PtNumId, id);
        std::strcpy(r.Code, code);
        r.Northing = n;
        r.Easting = e;
        r.Elev = z;
        for (double* v : {&r.HA, &r.VA, &r.SD, &r.HI, &r.HT, &r.Razim, &r.TrueAz}) {
            *v = LV_NO_VALUE;
        }
        int err = 0;
        InsertRecIntoCont(&r, 0, m_count++, &err);
        ASSERT_EQ(err, 0);
    }
    // The job's calculated coordinate table.
    std::vector<CoordTbl> table() {
        int count = 0;
        int err = 0;
        // The count is used only when an array came back.
        CoordTbl* entries = ReprocessEx(0, &m_settings, nullptr, &count, &err);
        std::vector<CoordTbl> out(entries, entries + (entries != nullptr ? count : 0));
        FreeCoordTbl(entries);
        return out;
    }
    // The database's record lines after its fifteen header lines.
    std::vector<std::string> lines(const fs::path& base) {
        // A 64 KiB buffer. The text is read only up to its terminating null.
        std::vector<char> text(1 << 16);
        EXPECT_EQ(RaptorA7ToQR2Text(&m_settings, base.c_str(), static_cast<int>(text.size()),
                                    text.data()),
                  0);
        std::vector<std::string> out;
        std::string all(text.data());
        // Splits the text on CR LF and drops the first fifteen lines, n counting every line.
        for (std::size_t at = 0, n = 0; at < all.size(); ++n) {
            const std::size_t end = all.find("\r\n", at);
            if (n >= 15) {
                out.push_back(all.substr(at, end - at));
            }
            at = end + 2;
        }
        return out;
    }

    // m_dir is declared before m_env so that the hive paths can be built from it.
    test::TempDir m_dir;
    test::ScopedEnv m_env{{"LINVALE_MACHINE_HIVE", (m_dir / "machine.reg").c_str()},
                          {"LINVALE_USER_HIVE", (m_dir / "user.reg").c_str()},
                          {"SOURCE_DATE_EPOCH", "0"},
                          {"TZ", "UTC"}};
    JobSettings m_settings = test::metreDegrees();
    // The index at which add inserts the next record, which equals the job's record count.
    int m_count = 0;
};

TEST_F(DatabaseRouting, WholeJobGoesThroughTheTableWithPointIds) {
    // Records: a control point with the ID CTRL, a plain point with the ID IGNORED, and a comment
    // that adds no table entry.
    add(LV_SC_MC, "5", "CTRL", 10, 20, 30, "PEG");
    add(LV_SC_UP, "6", "IGNORED", 11, 21, LV_NO_VALUE);
    add(LV_SC_CO, "", "", 0, 0, 0);
    const std::vector<CoordTbl> entries = table();
    ASSERT_EQ(entries.size(), 2u);
    ExportRequest request;
    // The dots in "site.v1" and ".x" test that only the file name loses its extensions. The
    // database is made as SITE.DBM in that folder.
    request.path = path("site.v1") / "SITE.x.dbm";
    fs::create_directories(request.path.parent_path());
    request.job = 0;
    request.recordCount = m_count;
    request.settings = m_settings;
    request.table = entries;
    const ExportOutcome outcome = runExport(databaseExportFormat(true), request);
    ASSERT_EQ(outcome.result, ExportResult::Done) << outcome.message;
    const fs::path base = path("site.v1") / "SITE";
    EXPECT_TRUE(fs::exists(base.string() + ".DBM"));
    // The ID is kept for control points only; an unknown elevation stays empty.
    const std::vector<std::string> written = lines(base);
    ASSERT_EQ(written.size(), 2u);
    // The control point is written as UP but keeps its ID and code. The plain point loses its ID,
    // and its unknown Z stays empty.
    EXPECT_EQ(written[0], "UP,5,CTRL,10.0000,20.0000,30.0000,PEG");
    EXPECT_EQ(written[1], "UP,6,,11.0000,21.0000,,");
    // Added to the existing database, which keeps its model.
    request.path = base.string() + ".DBM";
    // A second export into the same .DBM adds two more lines, making four. The header bytes still
    // match the first export's.
    ASSERT_EQ(runExport(databaseExportFormat(false), request).result, ExportResult::Done);
    EXPECT_EQ(lines(base).size(), 4u);
    EXPECT_EQ(readFile(base.string() + ".DBM").substr(2, 4), std::string("\x01\x00\x0a\x00", 4));
}

TEST_F(DatabaseRouting, SelectionGoesThroughTheJobExport) {
    add(LV_SC_UP, "1", "", 1, 2, 3);
    add(LV_SC_UP, "2", "", 4, 5, 6);
    add(LV_SC_UP, "X9", "", 7, 8, 9);
    const std::vector<CoordTbl> entries = table();
    // The selection marks only the second record, point 2.
    const std::vector<int> selection = {0, 1, 0};
    ExportRequest request;
    request.path = path("part.dbm");
    request.recordCount = m_count;
    request.selection = selection;
    request.settings = m_settings;
    request.table = entries;
    ASSERT_EQ(runExport(databaseExportFormat(false), request).result, ExportResult::Done);
    EXPECT_EQ(lines(path("part")), std::vector<std::string>{"UP,2,,4.0000,5.0000,6.0000,"});
    EXPECT_EQ(readFile(path("part.DBM")).substr(2, 4), std::string("\x02\x00\x00\x00", 4));

    // Only a name the database cannot take: nothing qualifies, nothing is made.
    const std::vector<int> third = {0, 0, 1};
    request.path = path("none.dbm");
    request.selection = third;
    const ExportOutcome outcome = runExport(databaseExportFormat(true), request);
    EXPECT_EQ(outcome.result, ExportResult::Abandoned);
    EXPECT_EQ(outcome.code, LV_ERR_NOTHING);
    EXPECT_FALSE(fs::exists(path("none.DBM")));
}

TEST_F(DatabaseRouting, ExportIntoAPartSetFails) {
    add(LV_SC_UP, "1", "", 1, 2, 3);
    const std::vector<CoordTbl> entries = table();
    // A lone HALF.DBC makes the export fail with RDB_ERR_CREATE and leaves no HALF.DBM behind.
    std::ofstream(path("HALF.DBC")) << "x";
    ExportRequest request;
    request.path = path("HALF.DBM");
    request.recordCount = m_count;
    request.settings = m_settings;
    request.table = entries;
    const ExportOutcome outcome = runExport(databaseExportFormat(true), request);
    EXPECT_EQ(outcome.result, ExportResult::Failed);
    EXPECT_EQ(outcome.code, RDB_ERR_CREATE);
    EXPECT_EQ(databaseErrorText(outcome.code), "the database cannot be opened or created");
    EXPECT_FALSE(fs::exists(path("HALF.DBM")));
}

TEST_F(DatabaseRouting, ImportKeepsTheRawTextBesideTheJob) {
    const fs::path coords = path("c.txt");
    // The coordinate line is turned into the database SITE, which is then imported as a job.
    std::ofstream(coords) << "12,100.5,200.25,10,TREE\n";
    ASSERT_EQ(
        IntToRaptorA7ByFile(&m_settings, coords.c_str(), path("SITE").c_str(), RDB_MODEL_RAPTORB),
        0);
    const fs::path job = path("site.lvj");
    const ImportOutcome outcome =
        runImport(databaseImportFormat(false), path("SITE.dbm"), job, 0, m_settings);
    ASSERT_EQ(outcome.result, ImportResult::Done) << outcome.cause;
    // The raw text is written beside the job as site.raw, and the LVJ~~TMP.TMP temporary file is
    // gone afterwards.
    EXPECT_EQ(outcome.records, 7) << "six header comments and the point; settings lines make none";
    EXPECT_TRUE(fs::exists(job));
    const std::string raw = readFile(path("site.raw"));
    EXPECT_NE(raw.find("\r\nUP,12,,100.5000,200.2500,10.0000,TREE\r\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(path("LVJ~~TMP.TMP")));
}

// The job file cannot be written over what stands at its path (here a
// folder): the failed import leaves that as it was, and no raw file.
TEST_F(DatabaseRouting, FailedImportKeepsWhatWasAtTheJobPath) {
    const fs::path coords = path("c.txt");
    std::ofstream(coords) << "12,1,2,3\n";
    ASSERT_EQ(
        IntToRaptorA7ByFile(&m_settings, coords.c_str(), path("SITE").c_str(), RDB_MODEL_RAPTORA),
        0);
    const fs::path job = path("taken.lvj");
    // A folder stands where the job file should go, so writing the job must fail.
    fs::create_directory(job);
    const ImportOutcome outcome =
        runImport(databaseImportFormat(true), path("SITE"), job, 0, m_settings);
    EXPECT_EQ(outcome.result, ImportResult::Failed);
    EXPECT_TRUE(fs::is_directory(job));
    EXPECT_FALSE(fs::exists(path("taken.raw")));
    EXPECT_FALSE(fs::exists(path("LVJ~~TMP.TMP")));
}

TEST_F(DatabaseRouting, DamagedDatabaseLeavesNoJobAndNoRawFile) {
    // Zero-filled .DBM and .DBC files make the import fail with code -13 and kIncompleteDatabase.
    std::ofstream(path("BAD.DBM"), std::ios::binary) << std::string(2000, '\0');
    std::ofstream(path("BAD.DBC"), std::ios::binary) << std::string(2000, '\0');
    const fs::path job = path("bad.lvj");
    const ImportOutcome outcome =
        runImport(databaseImportFormat(true), path("BAD.DBM"), job, 0, m_settings);
    EXPECT_EQ(outcome.result, ImportResult::Failed);
    EXPECT_EQ(outcome.code, -13);
    EXPECT_EQ(outcome.cause, kIncompleteDatabase);
    EXPECT_FALSE(fs::exists(job));
    EXPECT_FALSE(fs::exists(path("bad.raw")));
}

TEST(DownloadRawPath, TheFirstDataFolderBecomesDownload) {
    // Only the first path component named "data", in any case, becomes "download". A later "data"
    // and a "database" component are left as they are, and a path with no such component keeps the
    // raw file beside the job. The extension always becomes .raw.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/ann/linvale/data/site.lvj", "/home/ann/linvale/download/site.raw"},
        {"/home/ann/Data/jobs/site.lvj", "/home/ann/download/jobs/site.raw"},
        {"/data/x/data/site.lvj", "/download/x/data/site.raw"},
        {"/home/ann/database/site.v2.lvj", "/home/ann/database/site.v2.raw"},
        {"/home/ann/site.lvj", "/home/ann/site.raw"},
    };
    for (const auto& [job, raw] : cases) {
        EXPECT_EQ(downloadRawPath(job), fs::path(raw)) << job;
    }
}

TEST_F(DatabaseRouting, TheProgramKeepsTheRawTextWithTheDownloads) {
    fs::create_directories(path("data"));
    const fs::path job = path("data") / "site.lvj";
    writeFile(path("data") / "site.raw", "raw lines");
    // The raw file is moved, not copied, and the download folder is created when needed.
    const fs::path kept = keepRawInDownload(job);
    EXPECT_EQ(kept, path("download") / "site.raw");
    EXPECT_EQ(readFile(kept), "raw lines");  // the folder was made
    EXPECT_FALSE(fs::exists(path("data") / "site.raw"));
    // A file already there is replaced.
    writeFile(path("data") / "site.raw", "newer lines");
    EXPECT_EQ(keepRawInDownload(job), kept);
    EXPECT_EQ(readFile(kept), "newer lines");
}

TEST(DatabaseBase, DropsTheFileNamesExtensionsOnly) {
    // Every extension of the file name is dropped: "a.b.dbm" gives "a". Dots in folder names such
    // as "v1.0" stay.
    EXPECT_EQ(databaseBase("/data/site.v2/SITE.DBM"), fs::path("/data/site.v2/SITE"));
    EXPECT_EQ(databaseBase("/data/a.b.dbm"), fs::path("/data/a"));
    EXPECT_EQ(databaseBase("/data/v1.0/SITE"), fs::path("/data/v1.0/SITE"));
}

}  // namespace
}  // namespace linvale::frontend
