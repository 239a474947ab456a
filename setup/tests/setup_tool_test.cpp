// linvale-setup: its three commands, their output and exit codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "linvale/platform/settings_store.h"
#include "linvale/test/scratch.h"
#include "setup_tool.h"

namespace regprime {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

class SetupTool : public ::testing::Test {
  protected:
    // runSetupTool writes to the streams it is given, so string streams capture its output without
    // starting a process.
    ToolRun run(const std::vector<std::string>& args) {
        std::ostringstream out;
        std::ostringstream err;
        const int status = runSetupTool(args, out, err);
        return {status, out.str(), err.str()};
    }
    linvale::test::TempDir m_dir;
    // LINVALE_INI names a file that is never created, so a bare copy-ini finds nothing and prints
    // 0.
    linvale::test::ScopedEnv m_env{{"LINVALE_MACHINE_HIVE", (m_dir / "machine.reg").c_str()},
                                   {"LINVALE_USER_HIVE", (m_dir / "user.reg").c_str()},
                                   {"LINVALE_INI", (m_dir / "none.ini").c_str()}};
};

// The cases run in order and share the hive and the INI: the "--ini" case deletes the INI and
// stores Window Num 3, which the checks after the loop rely on.
TEST_F(SetupTool, CommandsAndTheirResults) {
    const std::string ini = (m_dir / "linvale.ini").string();
    std::ofstream(ini) << "[Setup]\nDone=1\n[Window]\nNum=3\n";
    std::ofstream(m_dir / "readme.txt") << "text";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;  // its first line
    };
    // Status 0 means success, 1 an operation that failed with its code, and 2 a wrong command
    // line.
    const Case cases[] = {
        {{"copy-ini"}, 0, "0\n", ""},  // $LINVALE_INI names no file
        {{"copy-ini", "--ini", ini}, 0, "1\n", ""},
        {{"regsvr", GRIDFERRY_PLUGIN}, 0, "", ""},
        {{"regsvr", "--unregister", GRIDFERRY_PLUGIN}, 0, "", ""},
        {{"regsvr", (m_dir / "readme.txt").string()},
         1,
         "",
         "linvale-setup: error: the file cannot be loaded (code -3)"},
        {{"regsvr", FAILING_SERVER},
         1,
         "",
         "linvale-setup: error: DllRegisterServer reported a failure (code -6)"},
        {{"regsvr", "--unregister", PLAIN_LIBRARY},
         1,
         "",
         "linvale-setup: error: the file has no DllUnregisterServer (code -5)"},
        {{"exec", "true"}, 0, "", ""},
        {{"exec", "/no/such/program --now"},
         1,
         "",
         "linvale-setup: error: cannot start the program: No such file or directory (code -2)"},
        {{}, 2, "", "linvale-setup: error: no command"},
        {{"install"}, 2, "", "linvale-setup: error: unknown command 'install'"},
        {{"regsvr"}, 2, "", "linvale-setup: error: regsvr takes [--unregister] FILE"},
        {{"exec", "a", "b"}, 2, "", "linvale-setup: error: exec takes one command line"},
        {{"copy-ini", "--ini"}, 2, "", "linvale-setup: error: copy-ini takes only --ini FILE"},
    };
    for (const Case& c : cases) {
        const ToolRun r = run(c.args);
        const std::string what = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(r.status, c.status) << what << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << what;
        // Only the first line is compared, because usage errors go on to print the usage text.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err) << what;
    }
    EXPECT_FALSE(fs::exists(ini));
    const linvale::platform::SettingsStore machine(m_dir / "machine.reg");
    EXPECT_EQ(machine.readDword("Software\\Quarn\\Linvale\\Window", "Num"), 3u);
}

TEST_F(SetupTool, ACopyThatCannotWriteFails) {
    const std::string ini = (m_dir / "linvale.ini").string();
    std::ofstream(ini) << "[Setup]\nDone=1\n";
    std::ofstream(m_dir / "a-file") << "x";
    // This ScopedEnv points the machine hive below a regular file, so the copy cannot write it.
    const linvale::test::ScopedEnv blocked{
        {"LINVALE_MACHINE_HIVE", (m_dir / "a-file" / "machine.reg").c_str()}};
    const ToolRun r = run({"copy-ini", "--ini", ini});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(
        r.err,
        "linvale-setup: error: the settings cannot be written to the machine hive (code -1)\n");
    // A failed copy returns -1 before any deletion, so the INI stays for another attempt.
    EXPECT_TRUE(fs::exists(ini));
}

}  // namespace
}  // namespace regprime
