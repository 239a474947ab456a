/*
 * Checks that the diagnostic log is written only after LinvaleDll_EnableLog(1). The fixture points
 * XDG_STATE_HOME at a temporary folder and pins SOURCE_DATE_EPOCH and TZ, so an export writes
 * lines stamped with a fixed time. TearDown switches logging off again, so later tests start with
 * it off.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "linvale/platform/paths.h"
#include "test_support.h"

namespace linvale {
namespace {

// The log goes to the state folder of a test's own, at a fixed time.
class DiagnosticLog : public ::testing::Test {
  protected:
    void TearDown() override { LinvaleDll_EnableLog(0); }

    test::TempDir m_dir;
    // m_env is declared after m_dir because it reads m_dir's path while being built.
    // SOURCE_DATE_EPOCH 86400 is one day after the epoch in UTC, hence the stamp "Fri Jan  2
    // 00:00:00 1970" below.
    test::ScopedEnv m_env{
        {"XDG_STATE_HOME", m_dir.path().c_str()}, {"SOURCE_DATE_EPOCH", "86400"}, {"TZ", "UTC"}};
};

TEST_F(DiagnosticLog, WritesOnlyWhenSwitchedOn) {
    test::JobKeeper job;
    const JobSettings settings = test::metreDegrees();
    const auto out = m_dir / "job.lvj";
    int err = 0;
    ExportQuarnRaw(out.c_str(), &settings, 0, job.slot(), nullptr, &err);
    const auto log = platform::diagnosticLogPath();
    EXPECT_EQ(log, m_dir / "linvale" / "Quarn.Log");
    EXPECT_FALSE(std::filesystem::exists(log));

    LinvaleDll_EnableLog(1);
    ExportQuarnRaw(out.c_str(), &settings, 0, job.slot(), nullptr, &err);
    const auto lines = test::readLines(log);
    ASSERT_EQ(lines.size(), 2u);
    const std::string expected = "Fri Jan  2 00:00:00 1970 - ExportQuarnRaw: file=" + out.string() +
                                 " dist_unit=M (openfile ";
    EXPECT_EQ(lines[0].substr(0, expected.size()), expected);
    const std::string header = "Fri Jan  2 00:00:00 1970 - AddHeader: dist_unit=M (openfile ";
    EXPECT_EQ(lines[1].substr(0, header.size()), header);
}

}  // namespace
}  // namespace linvale
