/*
 * Checks that the diagnostic log stays off until LinvaleDll_EnableLog(1) and then records each
 * call with a time stamp. The fixture points XDG_STATE_HOME at a temporary folder, pins the clock
 * through SOURCE_DATE_EPOCH and the zone to UTC, and afterwards puts each of these variables back
 * as it was.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "linvale/platform/paths.h"
#include "test_support.h"

namespace linvale {
namespace {

// The log goes to the state folder of a test's own, at a fixed time.
class DiagnosticLog : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"XDG_STATE_HOME", "SOURCE_DATE_EPOCH", "TZ"}) {
            const char* old = std::getenv(name);
            // An unset variable is kept as nullopt, so TearDown unsets it rather than setting it
            // to an empty value.
            m_saved.emplace_back(name,
                                 old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        }
        ::setenv("XDG_STATE_HOME", m_dir.path().c_str(), 1);
        ::setenv("SOURCE_DATE_EPOCH", "86400", 1);
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    void TearDown() override {
        // Switched off first so that no later test writes into this test's folder.
        LinvaleDll_EnableLog(0);
        for (const auto& [name, value] : m_saved) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        ::tzset();
    }

    test::TempDir m_dir;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_F(DiagnosticLog, WritesOnlyWhenSwitchedOn) {
    test::JobKeeper job;
    const JobSettings settings = test::metreDegrees();
    const auto out = m_dir / "job.lvj";
    int err = 0;
    ExportQuarnRaw(out.c_str(), &settings, 0, job.slot(), nullptr, &err);
    const auto log = platform::diagnosticLogPath();
    EXPECT_EQ(log, m_dir / "linvale" / "Quarn.Log");
    // With the log off, exporting creates no log file at all.
    EXPECT_FALSE(std::filesystem::exists(log));

    LinvaleDll_EnableLog(1);
    ExportQuarnRaw(out.c_str(), &settings, 0, job.slot(), nullptr, &err);
    const auto lines = test::readLines(log);
    ASSERT_EQ(lines.size(), 2u);
    // 86400 seconds is one day past the epoch, so the stamp reads Fri Jan  2 in ctime's layout.
    // Only the start of each line is compared.
    const std::string expected = "Fri Jan  2 00:00:00 1970 - ExportQuarnRaw: file=" + out.string() +
                                 " dist_unit=M (openfile ";
    EXPECT_EQ(lines[0].substr(0, expected.size()), expected);
    const std::string header = "Fri Jan  2 00:00:00 1970 - AddHeader: dist_unit=M (openfile ";
    EXPECT_EQ(lines[1].substr(0, header.size()), header);
}

}  // namespace
}  // namespace linvale
