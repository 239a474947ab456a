// RegSvr32 on plug-ins and on files that are none, and ExecCommandLine.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "components.h"
#include "linvale/platform/settings_store.h"
#include "linvale/test/scratch.h"
#include "regprime/regprime.h"

namespace regprime {
namespace {

namespace fs = std::filesystem;

// A library name ends in ".so", in any case, with optional numeric version parts after it, and
// only in the last path part; a bare ".so" is not one.
TEST(RegSvr32, LibraryNames) {
    const std::pair<const char*, bool> cases[] = {
        {"/usr/lib/linvale/plugins/libgridferry.so", true},
        {"libx.so.1", true},
        {"libx.so.0.1.0", true},
        {"LIBX.SO", true},
        {"x.So.2", true},
        {"x.dll", false},
        {"x.so.a", false},
        {"x.sox", false},
        {"readme.txt", false},
        {".so", false},
        {"/dir.so/file", false},
    };
    for (const auto& [name, library] : cases) {
        EXPECT_EQ(isLibraryName(name), library) << name;
    }
}

class RegSvr : public ::testing::Test {
  protected:
    // RegSvr32 takes the flag by pointer and a writable buffer, so the path is copied into a local
    // string; 1 registers and 0 unregisters.
    int regsvr(const fs::path& path, int32_t reg) {
        std::string text = path.string();
        return RegSvr32(nullptr, &reg, text.data());
    }
    // copy_file throws when the target exists, so each name is used once per test.
    fs::path copyAs(const char* from, const char* name) {
        fs::copy_file(from, m_dir / name);
        return m_dir / name;
    }

    linvale::test::TempDir m_dir;
    // m_dir is declared first, so it exists when these paths are built; both hives are files in
    // the temporary folder.
    linvale::test::ScopedEnv m_env{{"LINVALE_MACHINE_HIVE", (m_dir / "machine.reg").c_str()},
                                   {"LINVALE_USER_HIVE", (m_dir / "user.reg").c_str()}};
};

TEST_F(RegSvr, RegistersAndUnregistersThePlugIn) {
    const linvale::platform::SettingsStore machine(m_dir / "machine.reg");
    const char* key = "Software\\Quarn\\Linvale\\Plugins";
    // Registering stores the canonical path of the plug-in under its lower-case name in the
    // Plugins key.
    EXPECT_EQ(regsvr(GRIDFERRY_PLUGIN, 1), 0);
    EXPECT_EQ(machine.readString(key, "gridferry.clsgridferry"),
              fs::canonical(GRIDFERRY_PLUGIN).string());
    EXPECT_EQ(regsvr(GRIDFERRY_PLUGIN, 0), 0);
    EXPECT_FALSE(machine.read(key, "Gridferry.clsGridferry"));
    // No integer at all registers.
    std::string path = GRIDFERRY_PLUGIN;
    // A null flag pointer counts as registering, which the entry appearing again shows.
    EXPECT_EQ(RegSvr32(nullptr, nullptr, path.data()), 0);
    EXPECT_TRUE(machine.read(key, "Gridferry.clsGridferry"));
}

TEST_F(RegSvr, FilesThatCannotBeRegisteredGiveTheirCodes) {
    std::ofstream(m_dir / "readme.txt") << "read me\n";
    std::ofstream(m_dir / "fake.so") << "\x7f"
                                        "ELF but nothing more";
    struct Case {
        const char* what;
        fs::path path;
        int result;
    };
    // Each case gives the same code for registering and for unregistering: -3 when the file cannot
    // be loaded at all, -5 for a library name without the entry point, -4 for the same library
    // under a non-library name, and -6 when the entry point returns a failure.
    const Case cases[] = {
        {"a text file", m_dir / "readme.txt", -3},
        {"a file that only looks like a library", m_dir / "fake.so", -3},
        {"a missing file", m_dir / "missing.so", -3},
        {"a folder", m_dir.path(), -3},
        {"no name", "", -3},
        {"a library without the entry point", PLAIN_LIBRARY, -5},
        {"the same with a version", copyAs(PLAIN_LIBRARY, "libplain.so.1.2"), -5},
        {"the same named in capitals", copyAs(PLAIN_LIBRARY, "LIBPLAIN.SO"), -5},
        {"the same under another name", copyAs(PLAIN_LIBRARY, "plain.bin"), -4},
        {"the same named as a Windows library", copyAs(PLAIN_LIBRARY, "x.DLL"), -4},
        {"an entry point that fails", FAILING_SERVER, -6},
    };
    for (const Case& c : cases) {
        for (const int32_t reg : {1, 0}) {
            EXPECT_EQ(regsvr(c.path, reg), c.result) << c.what << (reg ? "" : ", unregistering");
        }
    }
    // A null path is refused with the same -3 as a missing file.
    EXPECT_EQ(RegSvr32(nullptr, nullptr, nullptr), -3);
}

TEST(ExecCommandLine, WordsOfACommandLine) {
    // Words split on blanks and tabs; double quotes group text and join it to text next to them,
    // "" gives an empty word, an unclosed quote runs to the end, and single quotes, '$' and ';'
    // are plain characters.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"prog a b", {"prog", "a", "b"}},
        {"  prog\t a  ", {"prog", "a"}},
        {"\"/opt/my prog\" \"an argument\"", {"/opt/my prog", "an argument"}},
        {"prog a\"b c\"d", {"prog", "ab cd"}},
        {"prog \"\" x", {"prog", "", "x"}},
        {"prog \"unclosed quote", {"prog", "unclosed quote"}},
        {"prog 'single quotes' $HOME ; ls", {"prog", "'single", "quotes'", "$HOME", ";", "ls"}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto& [line, words] : cases) {
        EXPECT_EQ(commandWords(line), words) << line;
    }
}

TEST(ExecCommandLine, StartsWithoutAShellAndWithoutWaiting) {
    linvale::test::TempDir dir;
    const fs::path marker = dir / "started";
    // The program's arguments arrive as the quotes group them; no shell
    // reads the line (the semicolon is a plain argument of sh -c's script).
    std::string line = "sh -c \"sleep 0.2; echo $0 > $1\" \"a;b c\" " + marker.string();
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(ExecCommandLine(nullptr, nullptr, line.data()), 0);
    // The script sleeps 0.2 s first, so returning sooner shows the call does not wait for the
    // child.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(200));
    // Polls for at most 100 × 50 ms, 5 s in all; the extra pause lets echo finish after the
    // redirection has created the file.
    for (int i = 0; i < 100 && !fs::exists(marker); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(marker);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "a;b c");

    // A program that cannot be found, an empty line and an empty program word all give -2.
    const std::pair<const char*, int> failures[] = {
        {"/no/such/program", -2},
        {"no-such-program-of-linvale", -2},
        {"", -2},
        {"\"\" x", -2},
    };
    for (const auto& [command, code] : failures) {
        std::string text2 = command;
        EXPECT_EQ(ExecCommandLine(nullptr, nullptr, text2.data()), code) << command;
    }
    EXPECT_EQ(ExecCommandLine(nullptr, nullptr, nullptr), -2);
}

}  // namespace
}  // namespace regprime
