// Export Job in "MOSS Format": the plug-in found by its ProgID in the
// settings store, loaded and handed the job's current records; the
// program's messages for each outcome.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "linvale/frontend/export_routing.h"
#include "linvale/frontend/import_routing.h"
#include "linvale/frontend/moss_export.h"
#include "linvale/linvale.h"
#include "linvale/platform/settings_store.h"
#include "linvale/test/job_settings.h"
#include "linvale/test/scratch.h"

namespace linvale::frontend {
namespace {

namespace fs = std::filesystem;

// Read in binary so the CRLF line ends reach the checks as written.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(MossMessages, EachStatusHasItsText) {
    // Codes 0, -31, -3 and -2 have their own texts. -3 names the output path and -2 the job path.
    // Any other code gets the generic text with its number.
    const std::pair<int, const char*> cases[] = {
        {0, ""},
        {-31, "Warning. Invalid settings. See output MOSS file for detail."},
        {-3, "Error. Can't create output file \"/out/road.mos\""},
        {-2, "Error. Can't open input file \"/jobs/site.lvj\""},
        {-9, "MOSS export warning/error -9"},
        {1, "MOSS export warning/error 1"},
    };
    for (const auto& [status, text] : cases) {
        EXPECT_EQ(mossStatusMessage(status, "/out/road.mos", "/jobs/site.lvj"), text) << status;
    }
}

// Each test gets its own temporary folder. The environment points both settings hives and TMPDIR
// into it.
class MossExport : public ::testing::Test {
  protected:
    void SetUp() override {
        // TMPDIR already points here, because members are built before SetUp runs, so the folder
        // must exist before any export.
        fs::create_directory(m_dir / "tmp");
        int err = 0;
        // Slot 0 is cleared first so CreateJob starts from an empty slot.
        DeleteTheJob(0, &err);
        CreateJob(0, &err);
        ASSERT_EQ(err, 0);
        JobSettings settings = test::metreDegrees();
        const fs::path sample = fs::path(LINVALE_SOURCE_DIR) / "samples" / "topo.raw";
        const ImportOutcome loaded =
            runImport(*findImportFormat("Quarn Raw"), sample, "", 0, settings);
        ASSERT_EQ(loaded.result, ImportResult::Done) << loaded.cause;
        m_count = loaded.records;
        // The folder listing before any export, which tempFolderClean() compares against.
        m_tempBefore = tempFiles();
    }
    void TearDown() override {
        int err = 0;
        DeleteTheJob(0, &err);
    }

    void registerPlugin(std::string_view name, const std::string& library) {
        // Writes the library path under the given ProgID into the machine hive file named by the
        // environment.
        platform::SettingsStore machine(m_dir / "machine.reg");
        ASSERT_TRUE(machine.writeString("Software\\Quarn\\Linvale\\Plugins", name, library));
    }
    ExportRequest request(std::string_view file) {
        ExportRequest r;
        r.path = m_dir / file;
        r.job = 0;
        r.recordCount = m_count;
        r.settings = test::metreDegrees();
        r.settings.coord_order = 1;  // ENZ, as MOSS takes it
        r.jobPath = "/jobs/topo.lvj";
        return r;
    }
    ExportOutcome run(const ExportRequest& r) {
        return runExport(*findExportFormat("MOSS Format"), r);
    }
    // Names only, so the comparison ignores file times and sizes.
    std::vector<std::string> tempFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir / "tmp")) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
    // No temporary job file is left behind.
    bool tempFolderClean() const { return tempFiles() == m_tempBefore; }

    test::TempDir m_dir;
    int m_count = 0;
    std::vector<std::string> m_tempBefore;

  private:
    // Declared after m_dir, so the folder exists when these paths are built, and the variables are
    // restored before it goes.
    test::ScopedEnv m_env{{"LINVALE_MACHINE_HIVE", (m_dir / "machine.reg").c_str()},
                          {"LINVALE_USER_HIVE", (m_dir / "user.reg").c_str()},
                          {"TMPDIR", (m_dir / "tmp").c_str()}};
};

TEST_F(MossExport, APluginMissingOrUnloadableWritesNothing) {
    // A file that exists but is not a library.
    std::ofstream(m_dir / "notes.txt") << "not a library";
    struct Case {
        const char* what;
        std::string registered;  // empty: none
        const char* message;
    };
    const Case cases[] = {
        {"not registered", "", "CLSIDFromProgID Failed"},
        {"missing library", (m_dir / "gone.so").string(), "CreateDispatch Failed"},
        {"no library at all", (m_dir / "notes.txt").string(), "CreateDispatch Failed"},
        {"a library without the entry point", LINVALE_PLATFORM_LIBRARY, "CreateDispatch Failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The hive file persists across the cases, so "not registered" must stay first. Later
        // cases overwrite the same value.
        if (!c.registered.empty()) {
            registerPlugin("Gridferry.clsGridferry", c.registered);
        }
        const ExportOutcome outcome = run(request("road.mos"));
        EXPECT_EQ(outcome.result, ExportResult::Failed);
        EXPECT_EQ(outcome.message, c.message);
        // A code of 0 means the plug-in was never run.
        EXPECT_EQ(outcome.code, 0);
        EXPECT_FALSE(fs::exists(m_dir / "road.mos"));
        EXPECT_TRUE(tempFolderClean());
    }
}

// The plug-in is handed the records as they are in the job now (an edit
// not saved) and only the selected ones; the ProgID is found whatever its
// case. The job orders coordinates E, N, Z as MOSS reads them.
TEST_F(MossExport, ConvertsTheCurrentRecordsOfTheSelection) {
    registerPlugin("GRIDFERRY.CLSGRIDFERRY", GRIDFERRY_PLUGIN);
    // One flag per record. 0 leaves a record out.
    std::vector<int> selection(static_cast<std::size_t>(m_count), 0);
    int control = -1;
    for (int i = 0; i < m_count; ++i) {
        SurveyRecord r;
        std::memset(&r, 0, sizeof r);
        GetDataFromCont(0, i, &r);
        // Finds the row of point "1" of type LV_SC_MP, so the test does not depend on its position
        // in the sample.
        if (r.SC == LV_SC_MP && std::strcmp(r.PtNum, "1") == 0) {
            control = i;
        }
    }
    ASSERT_GE(control, 0);
    SurveyRecord edited;
    GetDataFromCont(0, control, &edited);
    edited.Northing = 1234.5;
    int err = 0;
    // Changes the record in the job in memory only. The export must still see the new Northing.
    UpdateRecordInCont(&edited, 0, control, &err);
    ASSERT_EQ(err, 0);
    selection[static_cast<std::size_t>(control)] = 1;

    ExportRequest r = request("road.mos");
    r.selection = selection;
    const ExportOutcome outcome = run(r);
    EXPECT_EQ(outcome.result, ExportResult::Done) << outcome.message;
    EXPECT_EQ(outcome.message, "Export complete.");
    const std::string moss = readFile(m_dir / "road.mos");
    // rfind from position 0 checks that the file starts with these lines.
    EXPECT_EQ(moss.rfind("delete,road\r\ncreate,road\r\nsurvey,road\r\n", 0), 0u) << moss;
    // The edited Northing 1234.5 comes second, after the easting, as coord_order 1 orders them.
    EXPECT_NE(moss.find("\r\n180,,,1,,1000.0000,1234.5000,100.0000\r\n"), std::string::npos)
        << moss;
    // Neither a 200 line nor point 2 appears, because only the one selected record is handed over.
    EXPECT_EQ(moss.find("\r\n200,"), std::string::npos) << moss;
    EXPECT_EQ(moss.find("\r\n180,,,2,"), std::string::npos) << moss;
    EXPECT_TRUE(tempFolderClean());

    // The whole job.
    r.selection = {};
    ASSERT_EQ(run(r).result, ExportResult::Done);
    // With no selection, every record is exported, so the 200 lines appear.
    EXPECT_NE(readFile(m_dir / "road.mos").find("\r\n200,1,2,VASD,"), std::string::npos);
}

TEST_F(MossExport, StatusesBecomeTheProgramsMessages) {
    registerPlugin("Gridferry.clsGridferry", GRIDFERRY_PLUGIN);
    ExportRequest nez = request("nez.mos");
    // Order 0 is refused with -31, but the file is still written and carries the warning.
    nez.settings.coord_order = 0;
    ExportOutcome outcome = run(nez);
    EXPECT_EQ(outcome.result, ExportResult::Failed);
    EXPECT_EQ(outcome.code, -31);
    EXPECT_EQ(outcome.message, "Warning. Invalid settings. See output MOSS file for detail.");
    EXPECT_NE(readFile(nez.path).find("   **WARNING** Coord Order 0 Not Supported\r\n"),
              std::string::npos);

    ExportRequest gons = request("gons.mos");
    gons.settings.angle_unit = 'G';
    outcome = run(gons);
    EXPECT_EQ(outcome.code, -31);
    EXPECT_NE(readFile(gons.path).find("   **WARNING** Angle Units Gons Not Supported\r\n"),
              std::string::npos);

    // The folder does not exist, so the output cannot be created: code -3, with the full path in
    // the message.
    const ExportRequest nowhere = request("no/such/folder/x.mos");
    outcome = run(nowhere);
    EXPECT_EQ(outcome.result, ExportResult::Failed);
    EXPECT_EQ(outcome.code, -3);
    EXPECT_EQ(outcome.message, "Error. Can't create output file \"" + nowhere.path.string() + "\"");
    EXPECT_TRUE(tempFolderClean());
}

}  // namespace
}  // namespace linvale::frontend
