// CopyRegprime: every value of the INI file into the machine hive, the
// defaults, and the INI file deleted afterwards.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "copy_settings.h"
#include "linvale/platform/settings_store.h"
#include "linvale/test/scratch.h"
#include "regprime/regprime.h"

namespace regprime {
namespace {

namespace fs = std::filesystem;
using linvale::platform::RegistryValue;
using linvale::platform::SettingsStore;

// The INI files and the machine hive lie in a fresh temporary folder; the system folder is never
// created.
class CopySettings : public ::testing::Test {
  protected:
    void writeIni(const std::string& text) {
        // Binary mode writes "\r\n" exactly as given, so the parser sees real CR LF ends.
        std::ofstream(m_places.ini, std::ios::binary) << text;
    }
    // A stored value as "text" or "dword:N"; nullopt when missing.
    std::optional<std::string> stored(std::string_view section, std::string_view name) const {
        // DWORDs become "dword:N" so that one table of texts can hold numbers and texts alike.
        const std::optional<RegistryValue> value =
            m_machine.read("Software\\Quarn\\Linvale\\" + std::string(section), name);
        if (!value) {
            return std::nullopt;
        }
        return value->type == RegistryValue::Type::Dword ? "dword:" + std::to_string(value->number)
                                                         : value->text;
    }
    // The default remover is used, so a successful copy really deletes m_places.ini.
    int copy() { return copySettings(m_places, m_machine); }

    linvale::test::TempDir m_dir;
    IniPlaces m_places{m_dir / "linvale.ini", m_dir / "system" / "linvale.ini"};
    SettingsStore m_machine{m_dir / "machine.reg"};
};

TEST_F(CopySettings, NothingToCopyChangesNothing) {
    EXPECT_EQ(copy(), 0);  // no INI file
    // Without a non-empty Setup Done nothing is copied; "Done=\"\"" counts as empty because the
    // quotes are stripped first.
    for (const char* text :
         {"[Dir]\nApp=/x\n", "[Setup]\nDone=\n", "[Setup]\nDone=\"\"\n", "[Setup]\nOther=1\n"}) {
        writeIni(text);
        EXPECT_EQ(copy(), 0) << text;
        EXPECT_TRUE(fs::exists(m_places.ini));
    }
    // A copy that finds nothing to do never creates the hive file.
    EXPECT_FALSE(fs::exists(m_dir / "machine.reg"));
}

TEST_F(CopySettings, EveryValueKindWithItsDefault) {
    // What the program had before: texts the INI leaves empty stay.
    ASSERT_TRUE(m_machine.writeString("Software\\Quarn\\Linvale\\Dir", "App", "/opt/old"));
    ASSERT_TRUE(m_machine.writeString("Software\\Quarn\\Linvale\\Font", "Name", "Courier New"));
    writeIni(
        "[Setup]\r\nDone=2.1\r\n"
        "[Dir]\r\nData=/srv/data\r\nApp=\r\nImport=\"" +
        std::string(2000, 'i') +
        "\"\r\n"
        "[Data Recorder]\r\nDRtoPC=/srv/dr\r\n"
        "[Ext]\r\nDXF=*.dxf\r\nTDS=\r\nVXH PREINST=*.qjb\r\n"
        "[Help]\r\nPath=/usr/share/doc/linvale\r\n"
        "[Font]\r\nSize=14pt\r\n"
        "[Comms]\r\nPort=COM12345\r\n"
        "[Settings]\r\nDistance=Metres\r\nAngle=\r\nMapFactor=0.99961234\r\n"
        "C&RFactor=.2\r\nSeaOn=1\r\nCoordOrder=abc\r\nHA=-1\r\n"
        "[Export Settings]\r\nTextHeight=2.5\r\nPrecision=6\r\nCode=0\r\n");
    // 1 is the result of deleteIni when the INI in the first place was removed.
    EXPECT_EQ(copy(), 1);
    EXPECT_FALSE(fs::exists(m_places.ini));

    // Worked values: HA=-1 is stored as 4294967295, the 32-bit pattern of -1; "14pt" gives 14 and
    // "abc" gives 0; "COM12345" keeps five characters, "COM12"; MapFactor keeps four decimals
    // (0.99961234 to "0.9996"), C&RFactor three (.2 to "0.200") and TextHeight six (2.5 to
    // "2.500000"). Keys missing from the INI take their defaults, such as Num 4.
    const std::pair<std::pair<const char*, const char*>, std::optional<std::string>> cases[] = {
        // Folders, recorders, help and font name: written only when given.
        {{"Dir", "Data"}, "/srv/data"},
        {{"Dir", "App"}, "/opt/old"},
        {{"Dir", "Open"}, std::nullopt},
        {{"Dir", "Import"}, std::string(1024, 'i')},  // cut to 1024 characters
        {{"Data Recorder", "DRtoPC"}, "/srv/dr"},
        {{"Data Recorder", "PCtoDR"}, std::nullopt},
        {{"Help", "Path"}, "/usr/share/doc/linvale"},
        {{"Font", "Name"}, "Courier New"},
        // Extensions: only when not empty.
        {{"Ext", "DXF"}, "*.dxf"},
        {{"Ext", "VXH PREINST"}, "*.qjb"},
        {{"Ext", "TDS"}, std::nullopt},
        {{"Ext", "RC1"}, std::nullopt},
        // Integers: the number at the start, 0 without one, else the default.
        {{"Window", "Num"}, "dword:4"},
        {{"Font", "Size"}, "dword:14"},
        {{"Export Settings", "Code"}, "dword:0"},
        {{"Export Settings", "Stakeout"}, "dword:0"},
        {{"Export Settings", "Precision"}, "dword:6"},
        {{"Settings", "MapOn"}, "dword:0"},
        {{"Settings", "C&ROn"}, "dword:1"},
        {{"Settings", "SeaOn"}, "dword:1"},
        {{"Settings", "CoordOrder"}, "dword:0"},
        {{"Settings", "HA"}, "dword:4294967295"},
        {{"Settings", "Azimuth"}, "dword:0"},
        {{"Settings", "VA"}, "dword:0"},
        // Port and baud: at most five characters.
        {{"Comms", "Port"}, "COM12"},
        {{"Comms", "Baud"}, "4800"},
        // Units: the first letter, the default for an empty value.
        {{"Settings", "Distance"}, "M"},
        {{"Settings", "Angle"}, "D"},
        // Reals with their decimals.
        {{"Export Settings", "TextHeight"}, "2.500000"},
        {{"Settings", "MapFactor"}, "0.9996"},
        {{"Settings", "C&RFactor"}, "0.200"},
        {{"Setup", "Done"}, "2.1"},
    };
    for (const auto& [where, expected] : cases) {
        EXPECT_EQ(stored(where.first, where.second), expected)
            << where.first << "/" << where.second;
    }
}

// With only Setup Done, every numeric, unit and comms value takes its default, and keys for
// folders, recorders, extensions and help are not even created.
TEST_F(CopySettings, DefaultsOfAnIniWithOnlySetupDone) {
    writeIni("[Setup]\nDone=1\n");
    EXPECT_EQ(copy(), 1);
    const std::pair<std::pair<const char*, const char*>, const char*> cases[] = {
        {{"Window", "Num"}, "dword:4"},
        {{"Font", "Size"}, "dword:12"},
        {{"Comms", "Port"}, "COM1"},
        {{"Comms", "Baud"}, "4800"},
        {{"Settings", "Distance"}, "F"},
        {{"Settings", "Angle"}, "D"},
        {{"Export Settings", "Code"}, "dword:1"},
        {{"Export Settings", "TextHeight"}, "1.000000"},
        {{"Export Settings", "Precision"}, "dword:4"},
        {{"Settings", "MapFactor"}, "1.0000"},
        {{"Settings", "C&ROn"}, "dword:1"},
        {{"Settings", "C&RFactor"}, "0.132"},
    };
    for (const auto& [where, expected] : cases) {
        EXPECT_EQ(stored(where.first, where.second), expected)
            << where.first << "/" << where.second;
    }
    for (const char* section : {"Dir", "Data Recorder", "Ext", "Help"}) {
        EXPECT_FALSE(m_machine.readKey("Software\\Quarn\\Linvale\\" + std::string(section)))
            << section;
    }
}

TEST_F(CopySettings, VerticalAngleOtherThanOneToThreeIsZero) {
    // Only 1 to 3 are kept; "2x" gives 2 from its leading number, while -1 gives 0 rather than
    // wrapping the way HA does.
    const std::pair<const char*, const char*> cases[] = {
        {"0", "dword:0"}, {"1", "dword:1"}, {"2", "dword:2"},  {"3", "dword:3"},
        {"4", "dword:0"}, {"5", "dword:0"}, {"-1", "dword:0"}, {"2x", "dword:2"},
    };
    for (const auto& [va, expected] : cases) {
        writeIni("[Setup]\nDone=1\n[Settings]\nVA=" + std::string(va) + "\n");
        // Each copy deletes the INI, so each round writes it again.
        EXPECT_GT(copy(), 0);
        EXPECT_EQ(stored("Settings", "VA"), expected) << va;
    }
}

TEST(DeleteIni, OutcomesOfBothPlaces) {
    const IniPlaces places{"/etc/linvale/linvale.ini", "/usr/share/linvale/linvale.ini"};
    struct Case {
        int first;   // the error of removing the INI, 0 done
        int second;  // of removing the one in the system folder (-1: not tried)
        int result;
    };
    // Access errors (EACCES, EPERM, EROFS) on the first place give 3 without a second try; any
    // other error tries the system place, where success gives 1, an access error 3 and anything
    // else 2.
    const Case cases[] = {
        {0, -1, 1},          {EACCES, -1, 3},    {EPERM, -1, 3},
        {EROFS, -1, 3},      {ENOENT, 0, 1},     {ENOENT, EACCES, 3},
        {ENOENT, ENOENT, 2}, {EBUSY, ENOENT, 2}, {ENOTDIR, EISDIR, 2},
    };
    for (const Case& c : cases) {
        std::vector<fs::path> tried;
        const int result = deleteIni(places, [&](const fs::path& path) {
            tried.push_back(path);
            // The first call gets c.first and any later call c.second; each path tried is
            // recorded, so the order of tries can be checked.
            return tried.size() == 1 ? c.first : c.second;
        });
        EXPECT_EQ(result, c.result) << c.first << " " << c.second;
        EXPECT_EQ(tried.size(), c.second < 0 ? 1u : 2u);
        EXPECT_EQ(tried.front(), places.ini);
    }
}

TEST_F(CopySettings, AHiveThatCannotBeWrittenKeepsTheIni) {
    writeIni("[Setup]\nDone=1\n[Dir]\nData=/srv\n");
    std::ofstream(m_dir / "a-file") << "x";
    // A hive path below a regular file cannot be created, so nothing can be written.
    SettingsStore blocked(m_dir / "a-file" / "machine.reg");
    EXPECT_EQ(copySettings(m_places, blocked), -1);
    EXPECT_TRUE(fs::exists(m_places.ini));
    // A text the hive cannot hold (a line break) refuses the whole copy.
    writeIni("[Setup]\nDone=1\n[Dir]\nData=a\rb\n");
    EXPECT_EQ(copy(), -1);
    EXPECT_FALSE(fs::exists(m_dir / "machine.reg"));
    EXPECT_TRUE(fs::exists(m_places.ini));
}

TEST_F(CopySettings, TheCApiReadsTheIniOfItsPlaceIntoTheMachineHive) {
    writeIni("[Setup]\nDone=yes\n[Settings]\nDistance=Metres\n");
    const linvale::test::ScopedEnv env{{"LINVALE_INI", m_places.ini.c_str()},
                                       {"LINVALE_MACHINE_HIVE", (m_dir / "machine.reg").c_str()}};
    // With null arguments the C entry point finds the INI through LINVALE_INI and writes to the
    // hive named by LINVALE_MACHINE_HIVE; Done "yes" is copied as text.
    EXPECT_EQ(CopyRegprime(nullptr, nullptr, nullptr), 1);
    EXPECT_FALSE(fs::exists(m_places.ini));
    EXPECT_EQ(stored("Settings", "Distance"), "M");
    EXPECT_EQ(stored("Setup", "Done"), "yes");
    // The first call deleted the INI, so a second finds nothing.
    EXPECT_EQ(CopyRegprime(nullptr, nullptr, nullptr), 0);  // nothing left to copy
}

}  // namespace
}  // namespace regprime
