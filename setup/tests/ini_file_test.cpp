// The INI reader: sections, keys, blanks, quotes, comments and line ends.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "ini_file.h"
#include "linvale/test/scratch.h"

namespace regprime {
namespace {

TEST(IniFile, ReadsValuesAsTheSyntaxSays) {
    // Every rule meets one text; the explicit length 12 keeps the zero byte in "Value=ab\0cd\n",
    // where a plain literal would stop at it.
    const IniFile ini = IniFile::parse(
        "; a comment\r\n"
        "# another = comment\r\n"
        "orphan=before any section\r\n"
        "[Setup]\r\n"
        "Done = yes \r\n"
        "  [ Dir ]  \n"
        "App=\"/opt/linvale\"\n"
        "Data=\"unbalanced\n"
        "Quoted=\"\"\"\n"
        "Empty=\n"
        "Blank =   \n"
        "Tabs\t=\tvalue\twith tab\t\n"
        "Equals=a=b\n"
        "no equals sign here\n"
        "App=second occurrence\n"
        "[dir]\n"
        "Open=from the second section\n"
        "App=third occurrence\n"
        "[Settings]\n"
        "Distance=Metres\n"
        "[Nul]\n" +
        std::string("Value=ab\0cd\n", 12) +
        "[Last]\n"
        "NoLineEnd=end");
    // App keeps "/opt/linvale" although it is set twice more later, because "[ Dir ]" and "[dir]"
    // name the same section and the first occurrence wins; the orphan before any header and the
    // comment line give no key.
    const std::pair<std::pair<const char*, const char*>, std::optional<std::string>> cases[] = {
        {{"Setup", "Done"}, "yes"},
        {{"SETUP", "done"}, "yes"},  // without regard to case
        {{"Dir", "App"}, "/opt/linvale"},
        {{"Dir", "Data"}, "\"unbalanced"},
        {{"Dir", "Quoted"}, "\""},  // one pair only
        {{"Dir", "Empty"}, ""},
        {{"Dir", "Blank"}, ""},
        {{"Dir", "Tabs"}, "value\twith tab"},
        {{"Dir", "Equals"}, "a=b"},
        {{"Dir", "Open"}, "from the second section"},
        {{"Settings", "Distance"}, "Metres"},
        {{"Nul", "Value"}, "ab"},
        {{"Last", "NoLineEnd"}, "end"},
        {{"Dir", "Missing"}, std::nullopt},
        {{"Missing", "App"}, std::nullopt},
        {{"", "orphan"}, std::nullopt},
        {{"Setup", "; a comment"}, std::nullopt},
    };
    for (const auto& [where, expected] : cases) {
        EXPECT_EQ(ini.value(where.first, where.second), expected)
            << where.first << "/" << where.second;
    }
}

TEST(IniFile, LoadsFilesAndRefusesWhatIsNone) {
    linvale::test::TempDir dir;
    std::ofstream(dir / "linvale.ini", std::ios::binary) << "[Setup]\nDone=1\n";
    const std::optional<IniFile> ini = IniFile::load(dir / "linvale.ini");
    ASSERT_TRUE(ini);
    EXPECT_EQ(ini->value("Setup", "Done"), "1");
    EXPECT_FALSE(IniFile::load(dir / "missing.ini"));
    // A folder is refused like a missing file.
    EXPECT_FALSE(IniFile::load(dir.path()));

    // A file larger than the reader takes: what lies beyond is not read.
    std::ofstream(dir / "big.ini", std::ios::binary)
        << "[A]\nfirst=1\n"
        << std::string(IniFile::kLargest, '\n') << "[B]\nlast=2\n";
    const std::optional<IniFile> big = IniFile::load(dir / "big.ini");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->value("A", "first"), "1");
    EXPECT_FALSE(big->value("B", "last"));
}

}  // namespace
}  // namespace regprime
