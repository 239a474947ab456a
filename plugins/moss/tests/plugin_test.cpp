// The plug-in as the program loads it: its entry point and methods, and its
// registration in temporary settings hives.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gridferry/gridferry.h"
#include "linvale/platform/settings_store.h"
#include "linvale/platform/ui_host.h"
#include "linvale/test/scratch.h"

namespace {

using linvale::platform::SettingsStore;

// Stands in for the interactive host. Each message box is recorded and answered with its own
// default answer. Each open-file request records its title and returns `chosen`, which stays empty
// until a test sets it, so an empty answer models the user picking nothing.
class RecordingHost : public linvale::ui::NonInteractiveHost {
  public:
    linvale::ui::Answer message(LvWindow*, const linvale::ui::MessageBox& box) override {
        boxes.push_back(box);
        return box.defaultAnswer;
    }
    std::string openFileName(LvWindow*, std::string_view title, std::string_view) override {
        titles.emplace_back(title);
        return chosen;
    }
    std::vector<linvale::ui::MessageBox> boxes;
    std::vector<std::string> titles;
    std::string chosen;
};

class Plugin : public ::testing::Test {
  protected:
    void SetUp() override {
        // RTLD_NOW resolves every symbol at load time, so a plug-in with an unresolved reference
        // fails here in SetUp instead of midway through a test.
        handle = ::dlopen(GRIDFERRY_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << ::dlerror();
    }
    void TearDown() override {
        if (handle != nullptr) {
            ::dlclose(handle);
        }
    }
    template <typename F>
    F* entry(const char* name) {
        // Gives nullptr when the library exports no such name, so callers assert on the pointer
        // before calling it.
        return reinterpret_cast<F*>(::dlsym(handle, name));
    }
    std::string read(const std::filesystem::path& path) {
        // Binary mode keeps the "\r\n" line ends intact, so the converter's output can be compared
        // byte for byte.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    void* handle = nullptr;
    linvale::test::TempDir dir;
    RecordingHost host;
    // Declared after `host`, so it is constructed once the recorder exists and destroyed before
    // it, because members are built in declaration order and destroyed in reverse.
    linvale::ui::InstalledHost installed{host};
};

TEST_F(Plugin, MethodsConvertAskAndGreetThroughTheHost) {
    auto* get = entry<const GridferryMethods*()>(GRIDFERRY_ENTRY_POINT);
    ASSERT_NE(get, nullptr);
    const GridferryMethods* methods = get();
    ASSERT_NE(methods, nullptr);

    const auto raw = dir / "job.raw";
    std::ofstream(raw) << "CO,Zero VA: Sideways\nMP,1,,1,2,3\n";
    // 99 is a sentinel: a status that is still 99 afterwards shows that the method never wrote it.
    int32_t status = 99;
    methods->ConvertSpecificRaptortoMOSS(raw.c_str(), (dir / "a.mos").c_str(), &status);
    EXPECT_EQ(status, -31);
    // The unknown zero VA "Sideways" raises exactly one box, and the conversion still finishes,
    // adding a warning line before the 180 record.
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "Assuming Zero Va:Zenith");
    EXPECT_EQ(host.boxes[0].caption, "Unknown Zero Va");
    EXPECT_EQ(read(dir / "a.mos"),
              "delete,a\r\ncreate,a\r\nsurvey,a\r\n017,DMS,DMS\r\n190,3=DECR,900000\r\n"
              "   **WARNING** Zero VA Sideways Not Supported\r\n180,,,1,,1,2,3\r\n999\r\nfini\r\n");
    status = 99;
    methods->ConvertSpecificRaptortoMOSS((dir / "none.raw").c_str(), (dir / "b.mos").c_str(),
                                         &status);
    EXPECT_EQ(status, -2);

    // The open-file window: nothing chosen does nothing, a file is converted.
    status = 99;
    // With `chosen` empty, the method returns without touching the status or creating the output
    // file.
    methods->ConvertRaptortoMOSS((dir / "c.mos").c_str(), &status);
    EXPECT_EQ(status, 99);
    EXPECT_FALSE(std::filesystem::exists(dir / "c.mos"));
    host.chosen = raw.string();
    methods->ConvertRaptortoMOSS((dir / "c.mos").c_str(), &status);
    EXPECT_EQ(status, -31);
    EXPECT_TRUE(std::filesystem::exists(dir / "c.mos"));
    // One title is recorded per call, including the call where nothing was chosen.
    EXPECT_EQ(host.titles, (std::vector<std::string>{"Select Quarn File", "Select Quarn File"}));

    host.boxes.clear();
    methods->Hello();
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "Hello There");
}

TEST_F(Plugin, RegistersItsPathInTheMachineHiveOrElseTheUserHive) {
    auto* reg = entry<int32_t()>("DllRegisterServer");
    auto* unreg = entry<int32_t()>("DllUnregisterServer");
    ASSERT_NE(reg, nullptr);
    ASSERT_NE(unreg, nullptr);
    const std::string path = std::filesystem::canonical(GRIDFERRY_PLUGIN).string();
    const char* key = "Software\\Quarn\\Linvale\\Plugins";

    struct Case {
        const char* name;
        std::filesystem::path machine;  // the machine hive's file
        bool machineWritable;
    };
    std::ofstream(dir / "a-file") << "not a folder";
    const Case cases[] = {
        {"writable machine hive", dir / "m" / "machine.reg", true},
        // A path below a file can never be written, not even by root.
        {"read-only machine hive", dir / "a-file" / "machine.reg", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto user = dir / (std::string(c.name) + "-user.reg");
        // The plug-in finds both hives through these variables, so each case works on its own
        // temporary files.
        const linvale::test::ScopedEnv env{{"LINVALE_MACHINE_HIVE", c.machine.c_str()},
                                           {"LINVALE_USER_HIVE", user.c_str()}};
        // `written` is the hive the registration should land in: the machine hive when it is
        // writable, else the user hive. `other` must stay without the value.
        SettingsStore written(c.machineWritable ? c.machine : user);
        SettingsStore other(c.machineWritable ? user : c.machine);
        // Another value of the key survives both.
        ASSERT_TRUE(written.writeString(key, "Other.clsOther", "/opt/other.so"));

        EXPECT_EQ(reg(), 0);
        EXPECT_EQ(written.readString(key, "gridferry.clsgridferry"), path);
        EXPECT_FALSE(other.readString(key, "Gridferry.clsGridferry"));
        EXPECT_EQ(reg(), 0);  // again: still one value
        // The two values are the preexisting Other.clsOther and the plug-in's single entry, so
        // registering a second time does not duplicate it.
        EXPECT_EQ(written.readKey(key)->size(), 2u);

        EXPECT_EQ(unreg(), 0);
        EXPECT_FALSE(written.read(key, "Gridferry.clsGridferry"));
        EXPECT_EQ(written.readString(key, "Other.clsOther"), "/opt/other.so");
        EXPECT_EQ(unreg(), 0);  // nothing left to remove is no failure
    }
}

TEST_F(Plugin, RegistrationFailsWhenNoHiveCanBeWritten) {
    std::ofstream(dir / "a-file") << "x";
    const auto blocked = dir / "a-file" / "x.reg";
    // Both variables name the same unreachable path, so neither hive can be written, and
    // registration must report a negative result.
    const linvale::test::ScopedEnv env{{"LINVALE_MACHINE_HIVE", blocked.c_str()},
                                       {"LINVALE_USER_HIVE", blocked.c_str()}};
    EXPECT_LT(entry<int32_t()>("DllRegisterServer")(), 0);
}

}  // namespace
