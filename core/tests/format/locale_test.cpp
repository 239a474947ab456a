/*
 * Runs the loader and writer under a German locale whose decimal point is a comma. It checks that
 * settings and record values with a point still parse and that the exported job file writes
 * points. The fixture switches the process locale in SetUp, skips when that locale is missing and
 * restores the saved one in TearDown.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include "model/job_table.h"
#include "format/raw_writer.h"
#include "test_support.h"

namespace linvale {
namespace {

// The desktop program runs under the user's locale, where the decimal point
// may be a comma. Files and parsed values must not follow it.
class CommaLocale : public ::testing::Test {
  protected:
    void SetUp() override {
        // Copied into a string because the text setlocale returns may be overwritten by the next
        // setlocale call.
        m_saved = std::setlocale(LC_ALL, nullptr);
        if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
            GTEST_SKIP() << "no German locale here (set LOCPATH to a folder made by localedef)";
        }
        // Guards the premise: without a comma decimal point the test would prove nothing.
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    }
    void TearDown() override { std::setlocale(LC_ALL, m_saved.c_str()); }

    std::string m_saved;
};

TEST_F(CommaLocale, JobFilesKeepTheirDecimalPoint) {
    test::TempDir dir;
    test::JobKeeper job;
    JobSettings settings = test::metreDegrees();
    settings.scale_factor = 0.9996;
    // The settings line's 0.2 and the record's 25.25 must read with their points despite the comma
    // locale.
    test::writeFile(dir / "in.raw",
                    "CO,C&R correction: On 0.2\r\nSS,1,1.5,25.25,90.3015,89.5,,A\r\n");
    int err = 0;
    int count = 0;
    // Type 4 takes the file's settings, so the C&R line sets cr_coefficient.
    OpenDataFile((dir / "in.raw").c_str(), (dir / "out.lvj").c_str(), 4, job.slot(), &err, &count,
                 &settings, nullptr);
    ASSERT_EQ(err, 0);
    EXPECT_DOUBLE_EQ(settings.cr_coefficient, 0.2);
    EXPECT_EQ(job.at(0).SD, 25.25);
    const int all[] = {1};
    ExportQuarnRaw((dir / "out.lvj").c_str(), &settings, 1, job.slot(), all, &err);
    ASSERT_EQ(err, 0);
    const std::string text = test::readFile(dir / "out.lvj");
    // The scale factor, the coefficient and the record are all written with a point.
    EXPECT_NE(text.find("CO,Scale Factor: 0.99960000\r\n"), std::string::npos);
    EXPECT_NE(text.find("CO,C & R Coefficient: 0.2000\r\n"), std::string::npos);
    EXPECT_NE(text.find("SS,1,1.5000,25.2500,90.30150,89.50000,,A\r\n"), std::string::npos);
}

}  // namespace
}  // namespace linvale
