// The tool's settings live where the desktop program keeps its own.
#include <gtest/gtest.h>

#include <fstream>

#include "defaults.h"
#include "linvale/test/scratch.h"
#include "serial_upload.h"
#include "tool_settings.h"

namespace tagsmith {
namespace {

using linvale::platform::SettingsStore;

// Key prefix shared by every lookup below; sections such as "Comms" and "CodeList\Default\Symbol"
// are appended to it, with backslashes separating the levels.
const std::string kBase = "Software\\Quarn\\Linvale\\";

// A write goes to the machine hive when it can be written there, and to the user hive otherwise.
TEST(ToolSettings, MachineHiveWhenWritableElseTheUserHive) {
    linvale::test::TempDir dir;
    {
        // Both hive locations come from these variables. The inner block ends this ScopedEnv
        // before the second one below sets the same names to other paths.
        const linvale::test::ScopedEnv env{{"LINVALE_MACHINE_HIVE", (dir / "machine.reg").c_str()},
                                           {"LINVALE_USER_HIVE", (dir / "user.reg").c_str()}};
        // Built after the variables are set, so it uses the temporary hive files.
        ToolSettings settings = defaultsStore();
        ASSERT_TRUE(storeComms(settings, kBase, "COM3", "9600"));
        EXPECT_EQ(SettingsStore(dir / "machine.reg").readString(kBase + "Comms", "Port"), "COM3");
        // When the machine hive accepts the write, no user hive file is created at all.
        EXPECT_FALSE(std::filesystem::exists(dir / "user.reg"));
    }
    // A machine hive below a plain file can be written by no one.
    std::ofstream(dir / "blocker") << "not a folder";
    // The machine hive's path runs through a regular file, so that hive cannot be created.
    const linvale::test::ScopedEnv env{
        {"LINVALE_MACHINE_HIVE", (dir / "blocker" / "machine.reg").c_str()},
        {"LINVALE_USER_HIVE", (dir / "user.reg").c_str()}};
    ToolSettings settings = defaultsStore();
    ASSERT_TRUE(storeComms(settings, kBase, "COM2", "1200"));
    // Reading through the same settings returns the values that went to the user hive.
    const CommsSettings comms = readComms(settings, kBase);
    EXPECT_EQ(comms.port, "COM2");
    EXPECT_EQ(comms.baud, "1200");
    EXPECT_EQ(SettingsStore(dir / "user.reg").readString(kBase + "Comms", "Baud"), "1200");
}

// Each lookup checks the user hive first and falls back to the machine hive.
TEST(ToolSettings, TheUserHiveReadsThroughToTheMachineHive) {
    linvale::test::TempDir dir;
    SettingsStore machine(dir / "machine.reg");
    ASSERT_TRUE(machine.writeString(kBase + "Comms", "Port", "COM4"));
    ASSERT_TRUE(machine.writeString(kBase + "Comms", "Baud", "19200"));
    ASSERT_TRUE(machine.writeString(kBase + "CodeList\\Default\\Symbol", "MapRef", "TREE"));
    // The user store is the first argument and the machine store the second.
    ToolSettings settings(SettingsStore(dir / "user.reg"), machine);

    EXPECT_EQ(readComms(settings, kBase).port, "COM4");
    EXPECT_EQ(readDefaultCodes(settings, kBase).symbol.MapRef, "TREE");
    ASSERT_TRUE(settings.writeString(kBase + "Comms", "Port", "COM1"));
    // Baud is stored as a dword, but readComms reads a string. The user entry still masks the
    // machine's "19200", so the default "4800" comes back.
    ASSERT_TRUE(settings.writeDword(kBase + "Comms", "Baud", 9600));
    const CommsSettings comms = readComms(settings, kBase);
    EXPECT_EQ(comms.port, "COM1") << "the user's own value wins";
    EXPECT_EQ(comms.baud, "4800") << "a user value of the wrong type hides the machine's";
    EXPECT_EQ(machine.readString(kBase + "Comms", "Port"), "COM4")
        << "the machine hive is untouched";

    // Nothing anywhere: the defaults.
    ToolSettings empty(SettingsStore(dir / "none.reg"), SettingsStore(dir / "none2.reg"));
    // Neither hive file exists, so readComms gives its defaults: COM1 and 4800.
    EXPECT_EQ(readComms(empty, kBase).port, "COM1");
    EXPECT_EQ(readComms(empty, kBase).baud, "4800");
}

}  // namespace
}  // namespace tagsmith
