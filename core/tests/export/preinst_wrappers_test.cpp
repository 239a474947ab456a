// The pre-installed set wrappers: a job's coordinates into a set and the
// set back as raw text give the same points and the set's settings; a
// refused export names its reason; failed imports leave no raw file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "export/export_fixtures.h"
#include "linvale/platform/settings_store.h"
#include "linvale/test/job_settings.h"
#include "prelink/prelink.h"
#include "test_support.h"

namespace linvale::test {
namespace {

// Binary mode keeps the \r\n line ends that the checks below search for; the whole file comes back
// as one string.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class PreInstWrappers : public ::testing::Test {
  protected:
    void SetUp() override {
        // Points the App value of the machine settings at a program folder under m_app, where the
        // first test expects the temporary raw file LVJ~~TMP.TMP to appear.
        auto store = platform::SettingsStore::forHive(platform::Hive::Machine);
        // The folder is made by the first conversion.
        ASSERT_TRUE(store.writeString("Software\\Quarn\\Linvale\\Dir", "App",
                                      (m_app / "program").string()));
        m_settings = metreDegrees();
    }

    TempDir m_dir;
    TempDir m_app;
    ScopedEnv m_env{{"LINVALE_MACHINE_HIVE", nullptr}, {"SOURCE_DATE_EPOCH", "0"}, {"TZ", "UTC"}};
    // m_app is declared before this member, so it is already built when its path is used here.
    ScopedEnv m_hive{{"LINVALE_MACHINE_HIVE", (m_app / "machine.reg").c_str()}};
    JobSettings m_settings{};
    MessageLog m_messages;
};

TEST_F(PreInstWrappers, TheSelectedCoordinatesOfAJobComeBackFromTheSet) {
    // The base name is lowercase and its folder's name holds a dot; the set files are still
    // written as SITE plus an uppercase extension in that folder.
    const auto base = m_dir / "jobs.2024" / "site";
    std::filesystem::create_directories(base.parent_path());
    // These settings differ from metreDegrees, so the checks at the end show they came back from
    // the set rather than from the reader's own settings.
    m_settings.coord_order = 1;
    m_settings.scale_adjust = 1;
    m_settings.scale_factor = 0.9996;
    {
        JobKeeper job(0);
        int err = 0;
        SurveyRecord withId = records::point(LV_SC_CP, "CP1", 100.5, 200.25, 10.0, "MON");
        platform::copyField(withId.PtNumId, "77");
        SurveyRecord deleted = records::point(LV_SC_UP, "OLD", 1, 2, 3);
        deleted.Status = LV_STATUS_DELETED;
        const SurveyRecord input[] = {
            withId,
            records::point(LV_SC_MP, "13", -5.125, 7.0, LV_NO_VALUE),
            records::point(LV_SC_UP, "14", 3, 4, 5),
            deleted,
            records::comment("a note"),
        };
        for (const SurveyRecord& r : input) {
            // job.size() is the current record count, so each record is appended after the last.
            InsertRecIntoCont(&r, 0, job.size(), &err);
        }
        // One flag per input record: 14 is left out, while the deleted OLD and the comment are
        // selected but still give no point line.
        const int selection[] = {1, 1, 0, 1, 1};
        EXPECT_EQ(ConvQRFToPreInstByFile(&m_settings, base.c_str(), 0, selection), 1);
    }
    for (const char* ext : {".QJB", ".QRW", ".QCD", ".QCP", ".QCC"}) {
        EXPECT_TRUE(std::filesystem::exists(base.parent_path() / (std::string("SITE") + ext)))
            << ext;
    }
    EXPECT_FALSE(std::filesystem::exists(m_app / "program" / "LVJ~~TMP.TMP"));

    JobSettings read = metreDegrees();
    char raw[257] = {};
    ASSERT_EQ(ConvPreInstToQRFByFile(&read, (base.parent_path() / "site.qcd").c_str(), raw), 1);
    EXPECT_EQ(std::filesystem::path(raw), m_app / "program" / "LVJ~~TMP.TMP");
    const std::string text = fileText(raw);
    // The control point and the measured point both come back as UP lines with easting before
    // northing, as coord_order 1 asks; CP1's id 77 leaves the third field empty, and 13's unset
    // elevation reads as 0.0000.
    EXPECT_NE(text.find("\r\nUP,CP1,,200.2500,100.5000,10.0000,MON\r\n"
                        "UP,13,,7.0000,-5.1250,0.0000,\r\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("UP,14,"), std::string::npos);
    EXPECT_EQ(text.find("OLD"), std::string::npos);
    EXPECT_EQ(read.coord_order, 1);
    EXPECT_EQ(read.scale_adjust, 1);
    // The set holds the scale factor in single precision, so the value read back equals 0.9996f
    // widened to double, not 0.9996.
    EXPECT_EQ(read.scale_factor, static_cast<double>(0.9996f));
    EXPECT_EQ(ConvPreInstToQRFByPtr(&read, base.c_str()), 1);
}

TEST_F(PreInstWrappers, RefusalsAndUnreadableSetsGiveTheirCodes) {
    const auto base = m_dir / "ROAD";
    JobKeeper job(0);
    int err = 0;
    const SurveyRecord point = records::point(LV_SC_UP, "1", 1, 2, 3);
    InsertRecIntoCont(&point, 0, 0, &err);
    const int all[] = {1};
    struct Case {
        const char* what;
        void (*change)(JobSettings&);
        int expected;
    };
    // Each case changes one setting of a fresh metreDegrees copy: the file route returns that
    // setting's negative code, the pointer route only 0, and neither leaves a ROAD.QJB.
    const Case cases[] = {
        {"mils 6000", [](JobSettings& s) { s.angle_unit = 'L'; }, -18},
        {"nadir", [](JobSettings& s) { s.zero_va = 1; }, -15},
        {"factor", [](JobSettings& s) { s.scale_adjust = 1, s.scale_factor = 1.2; }, -14},
        {"coefficient", [](JobSettings& s) { s.cr_adjust = 1, s.cr_coefficient = 0.15; }, -17},
    };
    for (const Case& c : cases) {
        JobSettings s = metreDegrees();
        c.change(s);
        EXPECT_EQ(ConvQRFToPreInstByFile(&s, base.c_str(), 0, all), c.expected) << c.what;
        EXPECT_EQ(ConvQRFToPreInstByPtr(&s, 0, base.c_str(), all), 0) << c.what;
        EXPECT_FALSE(std::filesystem::exists(m_dir / "ROAD.QJB")) << c.what;
    }
    JobSettings feet = metreDegrees();
    // In metres the pointer route writes the ROAD set that the import checks below read; the same
    // job in feet is then refused with -16.
    ASSERT_EQ(ConvQRFToPreInstByPtr(&feet, 0, base.c_str(), all), 1);
    feet.dist_unit = 'F';
    EXPECT_EQ(ConvQRFToPreInstByFile(&feet, base.c_str(), 0, all), -16);

    char raw[257] = {};
    JobSettings s = metreDegrees();
    // A .QCD of this length makes both import routes fail with -13, as does a base that names no
    // set.
    std::filesystem::resize_file(m_dir / "ROAD.QCD", 16 + 70 + 3);
    EXPECT_EQ(ConvPreInstToQRFByFile(&s, base.c_str(), raw), -13);
    EXPECT_FALSE(std::filesystem::exists(raw));
    EXPECT_EQ(ConvPreInstToQRFByPtr(&s, base.c_str()), -13);
    EXPECT_EQ(ConvPreInstToQRFByFile(&s, (m_dir / "NONE").c_str(), raw), -13);
    // Cutting the .QCD back to 16 + 70 bytes means the next failure comes only from the changed
    // .QJB.
    std::filesystem::resize_file(m_dir / "ROAD.QCD", 16 + 70);
    {
        // Opening with in and out does not truncate, so the write replaces only the first byte of
        // the .QJB.
        std::fstream qjb(m_dir / "ROAD.QJB", std::ios::in | std::ios::out | std::ios::binary);
        qjb.write("3", 1);
    }
    EXPECT_EQ(ConvPreInstToQRFByFile(&s, base.c_str(), raw), -7);
    EXPECT_EQ(s.dist_unit, 'M');
}

}  // namespace
}  // namespace linvale::test
