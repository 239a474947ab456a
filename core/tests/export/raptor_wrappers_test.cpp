// The field-database wrappers: a job's coordinates into a database and the
// database back into a job give the same points; failed imports leave no
// job file, no raw file and no job slot behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "export/export_fixtures.h"
#include "linvale/platform/settings_store.h"
#include "linvale/test/job_settings.h"
#include "raptordb/raptordb.h"
#include "test_support.h"

namespace linvale::test {
namespace {

class RaptorWrappers : public ::testing::Test {
  protected:
    void SetUp() override {
        auto store = platform::SettingsStore::forHive(platform::Hive::Machine);
        // App is m_app itself here, so the temporary raw file LVJ~~TMP.TMP is looked for directly
        // in m_app.
        ASSERT_TRUE(
            store.writeString("Software\\Quarn\\Linvale\\Dir", "App", m_app.path().string()));
        m_settings = metreDegrees();
    }
    // The records of a job file.
    std::vector<SurveyRecord> load(const std::filesystem::path& jobFile) {
        // Opens the job file into slot 1 and copies the count records it reports; passing a copy
        // keeps m_settings untouched by the open, and any error fails the calling test through the
        // EXPECT.
        JobKeeper keeper(1);
        int err = 0;
        int count = 0;
        JobSettings settings = m_settings;
        OpenDataFile(jobFile.c_str(), nullptr, LV_FILE_JOB, 1, &err, &count, &settings, nullptr);
        EXPECT_EQ(err, 0);
        std::vector<SurveyRecord> out;
        for (int i = 0; i < count; ++i) {
            out.push_back(keeper.at(i));
        }
        return out;
    }
    std::vector<SurveyRecord> points(const std::vector<SurveyRecord>& records) {
        std::vector<SurveyRecord> out;
        for (const SurveyRecord& r : records) {
            // Keeps only UP records, the kind the imported points come back as in these tests.
            if (r.SC == LV_SC_UP) {
                out.push_back(r);
            }
        }
        return out;
    }

    TempDir m_dir;
    TempDir m_app;
    ScopedEnv m_env{{"LINVALE_MACHINE_HIVE", nullptr}, {"SOURCE_DATE_EPOCH", "0"}, {"TZ", "UTC"}};
    ScopedEnv m_hive{{"LINVALE_MACHINE_HIVE", (m_app / "machine.reg").c_str()}};
    JobSettings m_settings{};
    MessageLog m_messages;
};

TEST_F(RaptorWrappers, CoordinatesThroughADatabaseComeBackAsTheSamePoints) {
    // The folder name holds a dot and the base is uppercase; the database is written as SITE.DBM
    // in that folder.
    const auto base = m_dir / "survey.v2" / "SITE";
    std::filesystem::create_directories(base.parent_path());
    {
        JobKeeper job(0);
        int err = 0;
        const SurveyRecord input[] = {
            records::point(LV_SC_UP, "12", 100.5, 200.25, 10.0, "TREE OAK"),
            records::point(LV_SC_MP, "13", -5.125, 7.0, LV_NO_VALUE),
            records::point(LV_SC_CC, "A1", 1, 2, 3),
            records::point(LV_SC_UP, "14", 3, 4, 5),
        };
        for (const SurveyRecord& r : input) {
            InsertRecIntoCont(&r, 0, job.size(), &err);
        }
        // Point 14 is not selected, and A1 is selected but dropped by the point-name check, so
        // only 12 and 13 reach the database.
        const int selection[] = {1, 1, 1, 0};
        EXPECT_EQ(RaptorAConv(&m_settings, base.c_str(), 0, selection, RDB_MODEL_RAPTORA), 1);
    }
    EXPECT_TRUE(std::filesystem::exists(base.string() + ".DBM"));
    EXPECT_FALSE(std::filesystem::exists(m_app / "LVJ~~TMP.TMP"));

    // The .DBM file names the set; the folder's dot stays.
    const auto jobFile = m_dir / "site.lvj";
    // The import reports success with 0, while the export above reported it with 1.
    ASSERT_EQ(ImportRaptorAData(LV_FILE_VXG_RAW, jobFile.c_str(), (base.string() + ".DBM").c_str(),
                                &m_settings),
              0);
    EXPECT_FALSE(std::filesystem::exists(m_app / "LVJ~~TMP.TMP"));
    const std::vector<SurveyRecord> loaded = load(jobFile);
    const std::vector<SurveyRecord> up = points(loaded);
    // 13 was a measured point and comes back as UP; its easting is not checked here but shows in
    // the text below.
    ASSERT_EQ(up.size(), 2u);
    EXPECT_STREQ(up[0].PtNum, "12");
    EXPECT_DOUBLE_EQ(up[0].Northing, 100.5);
    EXPECT_DOUBLE_EQ(up[0].Easting, 200.25);
    EXPECT_DOUBLE_EQ(up[0].Elev, 10.0);
    EXPECT_STREQ(up[0].Code, "TREE OAK");
    EXPECT_STREQ(up[1].PtNum, "13");
    EXPECT_DOUBLE_EQ(up[1].Northing, -5.125);
    // An unknown elevation is no elevation of the database, not -999999;
    // the name A1 fails the export's point-name check.
    std::vector<char> text(4096);
    // The text is built in the caller's 4096-byte buffer; with coord_order 0 the northing comes
    // before the easting.
    ASSERT_EQ(RaptorA7ToQR2Text(&m_settings, base.c_str(), 4096, text.data()), 0);
    EXPECT_NE(std::string(text.data()).find("\r\nUP,13,,-5.1250,7.0000,,\r\n"), std::string::npos);
    EXPECT_EQ(std::string(text.data()).find("999999"), std::string::npos);
    EXPECT_EQ(std::string(text.data()).find("A1"), std::string::npos);
}

TEST_F(RaptorWrappers, MemoryRouteWritesTheSamePoints) {
    const auto base = m_dir / "MEM";
    {
        JobKeeper job(0);
        int err = 0;
        const SurveyRecord a = records::point(LV_SC_UC, "7", 1, 2, LV_NO_VALUE, "C");
        const SurveyRecord b = records::point(LV_SC_CO, "", 0, 0, 0);
        InsertRecIntoCont(&a, 0, 0, &err);
        InsertRecIntoCont(&b, 0, 1, &err);
        m_settings.coord_order = 1;
        // No selection array is passed, and point 7 is still written; the comment with an empty
        // name gives no point line.
        EXPECT_EQ(RaptorAConv2(&m_settings, base.c_str(), 0, nullptr, RDB_MODEL_RAPTORB), 1);
    }
    std::vector<char> text(4096);
    // Reading with coord_order 0 gives northing 1 then easting 2, so the order set at export does
    // not swap the stored values; the unset elevation stays an empty field.
    m_settings.coord_order = 0;
    ASSERT_EQ(RaptorA7ToQR2Text(&m_settings, base.c_str(), 4096, text.data()), 0);
    EXPECT_NE(std::string(text.data()).find("\r\nUP,7,,1.0000,2.0000,,C\r\n"), std::string::npos);
}

TEST_F(RaptorWrappers, NothingSelectedExportsNothing) {
    JobKeeper job(0);
    int err = 0;
    const SurveyRecord a = records::point(LV_SC_UP, "7", 1, 2, 3);
    InsertRecIntoCont(&a, 0, 0, &err);
    const int none[] = {0};
    // With nothing selected the export returns 0, logs one message and writes no .DBM.
    EXPECT_EQ(RaptorAConv(&m_settings, (m_dir / "X").c_str(), 0, none, RDB_MODEL_RAPTORA), 0);
    EXPECT_EQ(m_messages.messages,
              std::vector<std::string>{"No valid coordinate data to export. File not created."});
    EXPECT_FALSE(std::filesystem::exists(m_dir / "X.DBM"));
}

TEST_F(RaptorWrappers, DamagedDatabaseFailsTheImportWithoutLeavingFiles) {
    const auto base = m_dir / "BAD";
    // A 256-byte slot buffer, one line of text followed by NUL padding, written as a one-slot
    // database.
    const std::string slot = "1,1,1,1\n" + std::string(248, '\0');
    ASSERT_EQ(IntToRaptorA7ByPtr(&m_settings, slot.data(), 1, base.c_str(), RDB_MODEL_RAPTORA), 0);
    // The header's chain link leads back to the header itself.
    std::string main = readFile(base.string() + ".DBM");
    const std::size_t area = 522 + 2 * 681;
    // The length argument is needed because the replacement bytes hold NULs, at which the plain
    // C-string constructor would stop.
    main.replace(area + 12, 4, std::string("\x5c\x07\x00\x00", 4));
    writeFile(base.string() + ".DBM", main);

    char raw[200] = {};
    // The lowercase .dbm extension names the same file; the looping chain makes the read fail with
    // -13.
    EXPECT_EQ(ConvRaptorAToQRFByFile(&m_settings, (base.string() + ".dbm").c_str(), raw), -13);
    EXPECT_FALSE(std::filesystem::exists(raw));
    const auto jobFile = m_dir / "bad.lvj";
    EXPECT_EQ(ImportRaptorAData(LV_FILE_VXH_RAW, jobFile.c_str(), base.c_str(), &m_settings), -13);
    EXPECT_FALSE(std::filesystem::exists(jobFile));
    // The same damaged base read as LV_FILE_RAW gives -18 instead, and still leaves no temporary
    // raw file.
    EXPECT_EQ(ImportRaptorAData(LV_FILE_RAW, jobFile.c_str(), base.c_str(), &m_settings), -18);
    EXPECT_FALSE(std::filesystem::exists(m_app / "LVJ~~TMP.TMP"));
    // An empty job path is refused with -15; a missing database gives -13, like the damaged one.
    EXPECT_EQ(ImportRaptorAData(LV_FILE_VXH_RAW, "", base.c_str(), &m_settings), -15);
    EXPECT_EQ(ConvRaptorAToQRFByFile(&m_settings, (m_dir / "none.DBM").c_str(), raw), -13);
    // Slot 0 is free again (the listener checks every slot after the test).
    JobKeeper again(0);
}

// The job file cannot be written over what stands at its path (here a
// folder): the failed import leaves that as it was.
TEST_F(RaptorWrappers, FailedImportKeepsWhatWasAtTheJobPath) {
    const auto base = m_dir / "GOOD";
    const std::string slot = "1,1,1,1\n" + std::string(248, '\0');
    ASSERT_EQ(IntToRaptorA7ByPtr(&m_settings, slot.data(), 1, base.c_str(), RDB_MODEL_RAPTORA), 0);
    const auto jobPath = m_dir / "taken.lvj";
    std::filesystem::create_directory(jobPath);
    EXPECT_NE(ImportRaptorAData(LV_FILE_VXG_RAW, jobPath.c_str(), base.c_str(), &m_settings), 0);
    EXPECT_TRUE(std::filesystem::is_directory(jobPath));
    EXPECT_FALSE(std::filesystem::exists(m_app / "LVJ~~TMP.TMP"));
}

TEST_F(RaptorWrappers, CoordinateFileIntoADatabase) {
    const auto coords = m_dir / "points.txt";
    // Two coordinate lines separated by \r\n, the second with an empty code.
    writeFile(coords, "1,10.0,20.0,30.0,CODE\r\n2,11.0,21.0,31.0,\r\n");
    const auto base = m_dir / "FROMFILE";
    EXPECT_EQ(NExportToRaptorADB(7, coords.c_str(), base.c_str(), &m_settings), 0);
    int count = 0;
    // The database built from the two lines holds three records.
    GetRecordCount(base.c_str(), &count);
    EXPECT_EQ(count, 3);
    // A first argument of 3 is refused with -19, as is a coordinate file that does not exist; an
    // empty file name gives -15.
    EXPECT_EQ(NExportToRaptorADB(3, coords.c_str(), base.c_str(), &m_settings), -19);
    EXPECT_EQ(NExportToRaptorADB(2, (m_dir / "none").c_str(), base.c_str(), &m_settings), -19);
    EXPECT_EQ(NExportToRaptorADB(2, "", base.c_str(), &m_settings), -15);
}

}  // namespace
}  // namespace linvale::test
