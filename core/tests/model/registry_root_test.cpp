/*
 * Checks that registry lookups read under a root key chosen by the Pegline mode and fall back to
 * the caller's default when a value is missing, of the wrong type or too long. The fixture points
 * LINVALE_MACHINE_HIVE at a file in a temporary folder before each test and puts the old value
 * back after, so the tests write a machine hive of their own.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "linvale/platform/settings_store.h"
#include "model/registry_root.h"
#include "test_support.h"

namespace linvale {
namespace {

// Points the machine hive at a file of the test's own.
class RegistryRoot : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* old = std::getenv("LINVALE_MACHINE_HIVE");
        // An unset variable is saved as an empty string, so TearDown sets it to empty rather than
        // removing it.
        m_saved = old != nullptr ? old : "";
        ::setenv("LINVALE_MACHINE_HIVE", (m_dir / "machine.reg").c_str(), 1);
    }
    void TearDown() override {
        ::setenv("LINVALE_MACHINE_HIVE", m_saved.c_str(), 1);
        // Resets the mode so the next test starts on the Linvale root.
        SetPeglineMode(0);
    }
    platform::SettingsStore machine() {
        return platform::SettingsStore::forHive(platform::Hive::Machine);
    }

    test::TempDir m_dir;
    std::string m_saved;
};

TEST_F(RegistryRoot, PeglineModeSwitchesTheRoot) {
    auto store = machine();
    ASSERT_TRUE(store.writeString("Software\\Quarn\\Linvale\\Dir", "App", "/srv/linvale"));
    ASSERT_TRUE(store.writeString("Software\\Quarn\\Pegline\\Dir", "App", "/srv/pegline"));
    EXPECT_EQ(registryText("Dir", "App", "none"), "/srv/linvale");
    SetPeglineMode(1);
    EXPECT_EQ(registryText("Dir", "App", "none"), "/srv/pegline");
    EXPECT_EQ(registryKey("Dir"), "Software\\Quarn\\Pegline\\Dir");
}

TEST_F(RegistryRoot, TypedReadsAndDefaults) {
    auto store = machine();
    ASSERT_TRUE(store.writeDword("Software\\Quarn\\Linvale\\Window", "Num", 3));
    ASSERT_TRUE(store.writeString("Software\\Quarn\\Linvale\\Window", "Text", "3"));
    ASSERT_TRUE(store.writeString("Software\\Quarn\\Linvale\\Dir", "Long", std::string(1024, 'a')));
    EXPECT_EQ(registryNumber("Window", "Num", 4), 3);
    EXPECT_EQ(registryNumber("Window", "Text", 4), 4) << "a text is no number";
    EXPECT_EQ(registryNumber("Window", "Missing", 4), 4);
    EXPECT_EQ(registryText("Window", "Num", "dflt"), "dflt") << "a number is no text";
    EXPECT_EQ(registryText("Dir", "Long", "dflt"), "dflt") << "longer than 1024 bytes";
}

}  // namespace
}  // namespace linvale
