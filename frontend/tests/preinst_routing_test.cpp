// Import Job and Export Job of the pre-installed sets: a job's coordinates
// go into a set named up to the first dot of the file name and come back as
// a job with the set's settings and its raw text kept beside it; refusals
// carry the program's texts and leave no file behind.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "linvale/frontend/export_routing.h"
#include "linvale/frontend/import_routing.h"
#include "linvale/frontend/preinst_routing.h"
#include "linvale/linvale.h"
#include "linvale/test/job_settings.h"
#include "linvale/test/scratch.h"

namespace linvale::frontend {
namespace {

namespace fs = std::filesystem;

// Members are built before the constructor body runs, and m_dir is declared before m_env so the
// environment can name files inside the temporary folder.
class PreInstalledRouting : public ::testing::Test {
  protected:
    PreInstalledRouting() {
        // Writes a machine hive whose App value points at m_dir/app; the tests later check that no
        // temporary job file is left there.
        std::ofstream(m_dir / "machine.reg", std::ios::binary)
            << "Windows Registry Editor Version 5.00\r\n\r\n"
               "[Software\\Quarn\\Linvale\\Dir]\r\n\"App\"=\""
            << (m_dir / "app").string() << "\"\r\n";
        int err = 0;
        // Both slots are cleared first, ignoring errors, so jobs left by an earlier test cannot
        // change the outcome; slot 0 holds the exported job and slot 1 the imported one.
        for (int job : {0, 1}) {
            DeleteTheJob(job, &err);
        }
        CreateJob(0, &err);
        SetDeferReprocess(1);
    }
    ~PreInstalledRouting() override {
        int err = 0;
        for (int job : {0, 1}) {
            DeleteTheJob(job, &err);
        }
    }
    // Appends a coordinate-only record to job 0: the record is zeroed, name and code are copied
    // with strcpy and must fit their fields, and every measurement is set to LV_NO_VALUE.
    void add(int sc, const char* name, double n, double e, double z, const char* code = "") {
        SurveyRecord r;
        std::memset(&r, 0, sizeof r);
        r.SC = sc;
        std::strcpy(r.PtNum, name);
        std::strcpy(r.Code, code);
        r.Northing = n;
        r.Easting = e;
        r.Elev = z;
        for (double* v : {&r.HA, &r.VA, &r.SD, &r.HI, &r.HT, &r.Razim, &r.TrueAz}) {
            *v = LV_NO_VALUE;
        }
        int err = 0;
        // m_count is both the insert position, keeping records in call order, and the record count
        // handed to the export.
        InsertRecIntoCont(&r, 0, m_count++, &err);
        ASSERT_EQ(err, 0);
    }
    ExportOutcome exportTo(const fs::path& path, const JobSettings& settings) {
        ExportRequest request;
        request.path = path;
        request.job = 0;
        request.recordCount = m_count;
        request.settings = settings;
        // The format is looked up by name and dereferenced at once, so the name must match a
        // registered format.
        return runExport(*findExportFormat("VX-H Pre-Installed DB"), request);
    }
    ImportOutcome importFrom(const fs::path& source, const fs::path& job, JobSettings& settings) {
        int err = 0;
        // Slot 1 is recreated on each call so an import always starts in an empty job.
        DeleteTheJob(1, &err);
        CreateJob(1, &err);
        return runImport(*findImportFormat("VX-H Pre-Installed Software"), source, job, 1,
                         settings);
    }

    test::TempDir m_dir;
    // Both hives live in the temporary folder, and SOURCE_DATE_EPOCH and TZ hold fixed values
    // while the fixture lives.
    test::ScopedEnv m_env{{"LINVALE_MACHINE_HIVE", (m_dir / "machine.reg").c_str()},
                          {"LINVALE_USER_HIVE", (m_dir / "user.reg").c_str()},
                          {"SOURCE_DATE_EPOCH", "0"},
                          {"TZ", "UTC"}};
    JobSettings m_settings = test::metreDegrees();
    int m_count = 0;
};

TEST_F(PreInstalledRouting, AJobGoesIntoASetAndComesBackWithTheSetsSettings) {
    add(LV_SC_UP, "P1", 100.5, 200.25, 10.0, "TREE");
    add(LV_SC_MP, "P2", 1.0, 2.0, LV_NO_VALUE);
    add(LV_SC_CO, "", 0, 0, 0);
    m_settings.zero_va = 2;
    // The folder name has a dot of its own; only the file name "road.x.qjb" is cut at its first
    // dot, giving the set ROAD with its five upper-case files.
    const fs::path folder = m_dir / "jobs.2024";
    fs::create_directories(folder);
    const ExportOutcome exported = exportTo(folder / "road.x.qjb", m_settings);
    ASSERT_EQ(exported.result, ExportResult::Done) << exported.message;
    for (const char* ext : {".QJB", ".QRW", ".QCD", ".QCP", ".QCC"}) {
        EXPECT_TRUE(fs::exists(folder / (std::string("ROAD") + ext))) << ext;
    }
    EXPECT_EQ(preInstalledBase(folder / "road.x.qjb"), folder / "road");

    // Feet and a temperature of 21 go in; the distance unit and zero_va come back from the set,
    // while the temperature is kept.
    JobSettings settings = test::metreDegrees();
    settings.dist_unit = 'F';
    settings.temperature = 21;
    const fs::path job = m_dir / "road.lvj";
    const ImportOutcome imported = importFrom(folder / "road.qcc", job, settings);
    ASSERT_EQ(imported.result, ImportResult::Done) << imported.cause;
    EXPECT_EQ(settings.dist_unit, 'M');
    EXPECT_EQ(settings.zero_va, 2);
    EXPECT_EQ(settings.temperature, 21);
    EXPECT_TRUE(fs::exists(job));
    EXPECT_TRUE(fs::exists(m_dir / "road.raw"));
    EXPECT_FALSE(fs::exists(m_dir / "app" / "LVJ~~TMP.TMP"));
    std::vector<std::string> points;
    for (int i = 0; i < imported.records; ++i) {
        SurveyRecord r{};
        GetDataFromCont(1, i, &r);
        // Only coordinate records are gathered: P2, exported from a manual record without
        // elevation, returns as an uploaded point with elevation 0 and an empty code, and the
        // comment does not appear.
        if (r.SC == LV_SC_UP) {
            points.push_back(std::string(r.PtNum) + " " + std::to_string(r.Northing) + " " +
                             std::to_string(r.Elev) + " " + r.Code);
        }
    }
    EXPECT_EQ(points,
              (std::vector<std::string>{"P1 100.500000 10.000000 TREE", "P2 1.000000 0.000000 "}));
}

TEST_F(PreInstalledRouting, RefusalsShowTheProgramsTextsAndLeaveNoSet) {
    add(LV_SC_UP, "P1", 1, 2, 3);
    struct Case {
        const char* what;
        void (*change)(JobSettings&);
        int code;
        const char* start;
    };
    // Each change breaks one rule of the export; the message is only checked as a prefix, through
    // rfind at position 0.
    const Case cases[] = {
        {"mils 6000", [](JobSettings& s) { s.angle_unit = 'L'; }, -18,
         "Conversion failed. Mils 6000 angle units"},
        {"compass", [](JobSettings& s) { s.zero_va = 3; }, -15,
         "Conversion failed. The Pre-Inslalled Export cannot be performed."},
        {"factor", [](JobSettings& s) { s.scale_adjust = 1, s.scale_factor = 0.8; }, -14,
         "Conversion failed.  Map projection factor out of range."},
        {"coefficient", [](JobSettings& s) { s.cr_adjust = 1, s.cr_coefficient = 0.15; }, -17,
         "Conversion failed.  Invalid C & R coefficient."},
    };
    for (const Case& c : cases) {
        JobSettings s = m_settings;
        c.change(s);
        const ExportOutcome outcome = exportTo(m_dir / "SET", s);
        EXPECT_EQ(outcome.result, ExportResult::Failed) << c.what;
        EXPECT_EQ(outcome.code, c.code) << c.what;
        EXPECT_EQ(outcome.message.rfind(c.start, 0), 0u) << outcome.message;
        EXPECT_FALSE(fs::exists(m_dir / "SET.QJB")) << c.what;
    }
    // Once a set exists, exporting into it again with other distance units is refused with code
    // -16 and the full message below.
    ASSERT_EQ(exportTo(m_dir / "SET", m_settings).result, ExportResult::Done);
    JobSettings feet = m_settings;
    feet.dist_unit = 'N';
    const ExportOutcome other = exportTo(m_dir / "SET", feet);
    EXPECT_EQ(other.code, -16);
    EXPECT_EQ(other.message,
              "Conversion failed. Distance units in job file do not match current "
              "Linvale distance units.");

    // An unreadable set: its message, and neither job file nor raw text.
    fs::resize_file(m_dir / "SET.QRW", 107);
    JobSettings settings = m_settings;
    // The source is named without an extension, as the export was.
    const ImportOutcome imported = importFrom(m_dir / "SET", m_dir / "set.lvj", settings);
    EXPECT_EQ(imported.result, ImportResult::Failed);
    EXPECT_EQ(imported.code, -13);
    EXPECT_EQ(imported.message, kIncompletePreInstalled);
    EXPECT_FALSE(fs::exists(m_dir / "set.lvj"));
    EXPECT_FALSE(fs::exists(m_dir / "set.raw"));
    EXPECT_FALSE(fs::exists(m_dir / "app" / "LVJ~~TMP.TMP"));
}

}  // namespace
}  // namespace linvale::frontend
