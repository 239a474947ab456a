// The main() of every test executable: before any test runs, the settings
// hives, the state folder and the locale folder point into the build tree,
// so that no test ever reads or writes the real settings of the machine or
// the user, and the temporary folder (where the calculation log goes by
// default) is one of the build tree. Variables already set by the caller are
// kept. Test executables of the core library's clients also check after
// every test that it left no job slot behind.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#ifdef LINVALE_TEST_LIBRARY_STATE
#include "linvale/test/library_state_listener.h"
#endif

int main(int argc, char** argv) {
    ::setenv("LINVALE_MACHINE_HIVE", LINVALE_TEST_BUILD_DIR "/test-hives/machine.reg", 0);
    ::setenv("LINVALE_USER_HIVE", LINVALE_TEST_BUILD_DIR "/test-hives/user.reg", 0);
    ::setenv("XDG_STATE_HOME", LINVALE_TEST_BUILD_DIR "/test-state", 0);
    ::setenv("XDG_CONFIG_HOME", LINVALE_TEST_BUILD_DIR "/test-config", 0);
    ::setenv("LOCPATH", LINVALE_TEST_BUILD_DIR "/test-locales", 0);
    // The fallback folder of the calculation log.
    ::mkdir(LINVALE_TEST_BUILD_DIR "/test-tmp", 0777);
    ::setenv("TMPDIR", LINVALE_TEST_BUILD_DIR "/test-tmp", 0);
    ::testing::InitGoogleTest(&argc, argv);
#ifdef LINVALE_TEST_LIBRARY_STATE
    ::testing::UnitTest::GetInstance()->listeners().Append(new linvale::test::LibraryStateListener);
#endif
    return RUN_ALL_TESTS();
}
