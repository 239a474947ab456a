/*
 * Checks how job defaults are loaded from the program's settings. The tests cover the values an
 * empty store gives, how stored strings and integers map onto the JobSettings fields, and which
 * hive a profile writes to. They also check that a user hive falls back to the machine hive for
 * values it lacks. The fixture points both hives at files inside a temporary folder of its own.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "linvale/frontend/profile.h"
#include "linvale/test/scratch.h"

namespace linvale::frontend {
namespace {

namespace fs = std::filesystem;
using platform::Hive;
using platform::SettingsStore;

// Both hives in a folder of the test's own.
class ProgramSettings : public ::testing::Test {
  protected:
    // Creating etc gives the machine hive a writable folder, so forProgram chooses the machine
    // hive.
    void SetUp() override { fs::create_directories(m_dir / "etc"); }
    // This key is the one the profile's "Settings" section names, so values written through a
    // SettingsStore under it reach loadDefaultJobSettings.
    static std::string settingsKey() { return std::string(kSettingsRoot) + "Settings"; }

    test::TempDir m_dir;
    // m_dir is declared first so that these paths can be built from it.
    test::ScopedEnv m_hives{{"LINVALE_MACHINE_HIVE", (m_dir / "etc" / "machine.reg").c_str()},
                            {"LINVALE_USER_HIVE", (m_dir / "user.reg").c_str()}};
};

TEST_F(ProgramSettings, DefaultsOfAnEmptyStore) {
    const JobSettings s = loadDefaultJobSettings(Profile::forProgram());
    EXPECT_EQ(s.dist_unit, 'F');
    EXPECT_EQ(s.angle_unit, 'D');
    EXPECT_EQ(s.zero_va, 0);
    EXPECT_EQ(s.scale_adjust, 0);
    EXPECT_DOUBLE_EQ(s.scale_factor, 1.0);
    EXPECT_EQ(s.cr_adjust, 1);
    EXPECT_DOUBLE_EQ(s.cr_coefficient, 0.132);
    EXPECT_EQ(s.sea_level_adjust, 0);
    EXPECT_EQ(s.coord_order, 0);
    EXPECT_EQ(s.ha_raw_data, 0);
    EXPECT_EQ(s.zero_azimuth, 0);
    EXPECT_EQ(s.temperature, 0);
}

TEST_F(ProgramSettings, StoredValuesAndTheirRules) {
    Profile profile = Profile::forProgram();
    ASSERT_EQ(profile.hive(), Hive::Machine) << "the machine hive's folder is writable";
    ASSERT_TRUE(profile.writeString("Settings", "Distance", "Meters"));
    ASSERT_TRUE(profile.writeString("Settings", "Angle", ""));
    ASSERT_TRUE(profile.writeInt("Settings", "VA", 7));
    ASSERT_TRUE(profile.writeInt("Settings", "MapOn", 5));
    // MapOn 5 still reads as an adjustment flag of 1, and the factor string parses to 0.9995.
    ASSERT_TRUE(profile.writeString("Settings", "MapFactor", "0.99950000"));
    ASSERT_TRUE(profile.writeInt("Settings", "C&ROn", 0));
    ASSERT_TRUE(profile.writeString("Settings", "C&RFactor", "0.200"));
    ASSERT_TRUE(profile.writeInt("Settings", "HA", 1));
    ASSERT_TRUE(profile.writeInt("Settings", "Azimuth", 1));
    const JobSettings s = loadDefaultJobSettings(profile);
    EXPECT_EQ(s.dist_unit, 'M') << "the first character";
    EXPECT_EQ(s.angle_unit, 'D') << "an empty unit is the default";
    EXPECT_EQ(s.zero_va, 0) << "a mode out of range is Zenith";
    EXPECT_EQ(s.scale_adjust, 1);
    EXPECT_DOUBLE_EQ(s.scale_factor, 0.9995);
    EXPECT_EQ(s.cr_adjust, 0);
    EXPECT_DOUBLE_EQ(s.cr_coefficient, 0.2);
    EXPECT_EQ(s.ha_raw_data, 1);
    EXPECT_EQ(s.zero_azimuth, 1);
}

TEST_F(ProgramSettings, UserHiveWhenTheMachineHiveCannotBeWritten) {
    // A machine hive below a plain file can be written by no one.
    std::ofstream(m_dir / "blocker") << "not a folder";
    // This local ScopedEnv overrides the machine hive path for the rest of the test. The path lies
    // below a plain file, so no one can create it.
    const test::ScopedEnv blocked(
        {{"LINVALE_MACHINE_HIVE", (m_dir / "blocker" / "machine.reg").c_str()}});
    EXPECT_EQ(Profile::forProgram().hive(), Hive::User);
}

TEST_F(ProgramSettings, UserHiveReadsThroughToTheMachineHive) {
    SettingsStore machine(m_dir / "etc" / "machine.reg");
    ASSERT_TRUE(machine.writeString(settingsKey(), "Distance", "N"));
    ASSERT_TRUE(machine.writeDword(settingsKey(), "VA", 2));
    // The user profile finds values it lacks in the machine hive.
    Profile profile(SettingsStore(m_dir / "user.reg"), Hive::User);
    EXPECT_EQ(loadDefaultJobSettings(profile).dist_unit, 'N') << "read through to the machine hive";
    EXPECT_EQ(loadDefaultJobSettings(profile).zero_va, 2);
    ASSERT_TRUE(profile.writeString("Settings", "Distance", "M"));
    // VA is written as a string. The loader then falls back to 0 instead of reading the machine's
    // DWORD 2.
    ASSERT_TRUE(profile.writeString("Settings", "VA", "1"));
    EXPECT_EQ(loadDefaultJobSettings(profile).dist_unit, 'M') << "the user's own value wins";
    EXPECT_EQ(loadDefaultJobSettings(profile).zero_va, 0)
        << "a user value of the wrong type hides the machine's, as a missing one would not";
    // Writes to the user hive leave the machine hive unchanged.
    EXPECT_EQ(machine.readString(settingsKey(), "Distance"), "N");
}

}  // namespace
}  // namespace linvale::frontend
