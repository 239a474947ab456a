/*
 * Checks the point-name compatibility log. A job of three records, each breaking a different
 * naming rule, is checked with a length limit of 9. The result words from that check become log
 * lines with a fixed timestamp, and the lines are then written to a file with CR LF line endings.
 * The words must be freed with FreePointNameCheckResult once the lines are built.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "linvale/frontend/compat_log.h"
#include "linvale/linvale.h"

namespace linvale::frontend {
namespace {

TEST(CompatibilityLog, LinesForEachKindOfFault) {
    int err = 0;
    // The job in slot 0 is deleted first so that a job left from another test cannot break
    // CreateJob.
    DeleteTheJob(0, &err);
    CreateJob(0, &err);
    ASSERT_EQ(err, 0);
    int records = 0;
    auto add = [&](int sc, const char* name, const char* backsight) {
        SurveyRecord r;
        std::memset(&r, 0, sizeof r);
        r.SC = sc;
        std::strcpy(r.PtNum, name);
        std::strcpy(r.BSN, backsight);
        // records++ appends each record after the previous one, so the records are numbered 1 to 3
        // in the log.
        InsertRecIntoCont(&r, 0, records++, &err);
    };
    add(LV_SC_ST, "1", "BS");
    add(LV_SC_MP, "12345678901", "");
    add(LV_SC_MP, "0", "");
    uint32_t* words = nullptr;
    // One result per faulty record: the station's backsight, the over-long name and the zero name.
    const int count = CheckJobPointNameCompatibility(0, 1, 9, nullptr, &words);
    ASSERT_EQ(count, 3);
    // tm_year counts from 1900 and tm_mon from 0, so this is December 2026. tm_wday 6 supplies the
    // "Saturday" printed in the heading.
    std::tm time{};
    time.tm_year = 126;
    time.tm_mon = 11;
    time.tm_mday = 12;
    time.tm_hour = 9;
    time.tm_min = 5;
    time.tm_wday = 6;
    const auto lines = compatibilityLogLines(0, "VX-H", words, count, 9, time);
    // The lines no longer need the words, so the words can be freed and the job deleted before the
    // comparison.
    FreePointNameCheckResult(words);
    DeleteTheJob(0, &err);

    // Names are right-aligned in 16 columns. The truncation keeps the last nine characters of
    // "12345678901", and each record's entry ends with a blank line.
    const std::vector<std::string> expected = {
        "Upload/Export PointName Compatibility Log  -  09:05 Saturday, December 12, 2026",
        "Instrument/Format Type: VX-H",
        "",
        "Rec#   1: Backsight PtName: [              BS]",
        "     Alphanumeric Not Allowed (Must be a positive integer)",
        "",
        "Rec#   2: PointName: [     12345678901]",
        "     Name length must be less than or equal to 9. Truncated to [345678901]",
        "",
        "Rec#   3: PointName: [               0]",
        "     Point Number must be a positive 32bit  integer (0 < N < 4294967295).",
        "",
        "",
        "END - Upload/Export PointName Compatibility Log",
    };
    EXPECT_EQ(lines, expected);

    std::string pattern = (std::filesystem::path(::testing::TempDir()) / "linvale-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the new folder's path.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    ASSERT_TRUE(writeCompatibilityLog(dir / kCompatibilityLogName, lines));
    std::ifstream in(dir / kCompatibilityLogName, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The first line and its CR LF ending make up the first 81 bytes.
    EXPECT_EQ(
        text.str().substr(0, 81),
        "Upload/Export PointName Compatibility Log  -  09:05 Saturday, December 12, 2026\r\n");
    // The write fails when the parent folder does not exist.
    EXPECT_FALSE(writeCompatibilityLog(dir / "missing" / "compchk.txt", lines));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace linvale::frontend
