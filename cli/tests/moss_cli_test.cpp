// linvale-cli export --format moss: the plug-in as built, registered by its
// own DllRegisterServer in this test's settings hives, loaded by the export.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "cli_run.h"
#include "linvale/test/scratch.h"

namespace linvale::cli::test {
namespace {

namespace fs = std::filesystem;

// Runs the linvale-cli export of a job to the moss format end to end, with the gridferry plug-in
// loaded from the built library. The fixture points both settings hives, the temporary folder and
// the clock at each test's own temporary folder, so the plug-in's registration and the export's
// temporary job file stay inside it. SetUp writes road.lvj with Coord Order ENZ, and tests rewrite
// it through writeJob before exporting. The export finds the plug-in only after registerPlugin has
// run, so the failure test checks the unregistered cases first and registers afterwards.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// There are four records after the header. In the expected moss file the first three become the
// 180, 200 and 201 lines, and the SO line is copied through indented.
constexpr const char* kRecords =
    "MP,1,,1000.0000,2000.0000,100.0000,CONTROL\r\n"
    "ST,1,,2,,1.5400,0.00000,45.30200\r\n"
    "SS,3,1.5000,100.0000,90.30000,89.59580,,STN\r\n"
    "SO,6,101,1.5000,25.0000,210.45000,90.01000,,STAKE\r\n";

// A job file with its settings header.
std::string job(std::string_view order, std::string_view zeroVa = "Zenith") {
    // The header lines are CO records. Only Zero VA and Coord Order vary, so tests can feed the
    // plug-in settings it rejects, such as NEZ or Nadir.
    return "CO,Quarn RAW data format V2.00\r\n"
           "CO,Dist Units: Metres\r\n"
           "CO,Angle Units: Degrees\r\n"
           "CO,Zero azimuth: North\r\n"
           "CO,Zero VA: " +
           std::string(zeroVa) + "\r\nCO,Coord Order: " + std::string(order) +
           "\r\n"
           "CO,Job road survey\r\n" +
           kRecords;
}

class MossCli : public ::testing::Test {
  protected:
    // Each test starts from a supported job. The tmp folder must exist because TMPDIR points there
    // and the export's temporary job file goes into it.
    void SetUp() override {
        writeJob("ENZ");
        fs::create_directory(m_dir / "tmp");
    }
    std::string path(std::string_view name) const { return (m_dir / name).string(); }
    // The temporary job file handed to the plug-in is gone.
    bool noTemporaryJobFile() const {
        // Any entry whose name starts with lvmoss- counts as left behind. Here rfind from position
        // 0 acts as a starts-with test.
        for (const auto& entry : fs::directory_iterator(m_dir / "tmp")) {
            if (entry.path().filename().string().rfind("lvmoss-", 0) == 0) {
                return false;
            }
        }
        return true;
    }
    void writeJob(std::string_view order, std::string_view zeroVa = "Zenith") {
        std::ofstream(m_dir / "road.lvj", std::ios::binary) << job(order, zeroVa);
    }
    static Result cli(const std::vector<std::string>& args) { return runCli(args); }
    // The plug-in registers itself, as the package's install script has it do.
    static void registerPlugin() {
        // ASSERT_NE only returns from this helper. A failed load marks the test failed, but the
        // test goes on to the export.
        void* plugin = ::dlopen(GRIDFERRY_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(plugin, nullptr) << ::dlerror();
        auto* reg = reinterpret_cast<int32_t (*)()>(::dlsym(plugin, "DllRegisterServer"));
        ASSERT_NE(reg, nullptr);
        // The registration is expected to return 0 and writes into the hives that m_env selects.
        // The handle is closed at once because the export loads the library on its own.
        EXPECT_EQ(reg(), 0);
        ::dlclose(plugin);
    }
    Result exportMoss(const std::string& output, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"export", path("road.lvj"), "--format", "moss", "-o",
                                         output};
        args.insert(args.end(), more.begin(), more.end());
        return cli(args);
    }

    linvale::test::TempDir m_dir;
    // m_env is declared after m_dir, so it is built once the folder exists. SOURCE_DATE_EPOCH and
    // TZ keep any time the program writes fixed.
    linvale::test::ScopedEnv m_env{{"LINVALE_MACHINE_HIVE", (m_dir / "machine.reg").c_str()},
                                   {"LINVALE_USER_HIVE", (m_dir / "user.reg").c_str()},
                                   {"TMPDIR", (m_dir / "tmp").c_str()},
                                   {"SOURCE_DATE_EPOCH", "0"},
                                   {"TZ", "UTC"}};
};

TEST_F(MossCli, WritesTheMossFileOfTheJob) {
    registerPlugin();
    const Result r = exportMoss(path("road.mos"));
    EXPECT_EQ(r.status, kExitOk) << r.err;
    // The first and last header CO lines are copied indented, and the others come back as
    // PROCESSED lines. The lines from HA Raw data to C & R Coefficient are not in the input.
    EXPECT_EQ(readFile(path("road.mos")),
              "delete,road\r\ncreate,road\r\nsurvey,road\r\n"
              "   Quarn RAW data format V2.00\r\n"
              "   PROCESSED <Dist Units: Metres>\r\n"
              "   PROCESSED <Angle Units: Degrees>\r\n"
              "   PROCESSED <Zero azimuth: North>\r\n"
              "   PROCESSED <Zero VA: Zenith>\r\n"
              "   PROCESSED <Coord Order: ENZ>\r\n"
              "   HA Raw data: Azimuth\r\n"
              "   Sea Level Adjustment: Off\r\n"
              "   Scale Adjustment: Off\r\n"
              "   Scale Factor: 1.00000000\r\n"
              "   C & R Adjustment: On\r\n"
              "   C & R Coefficient: 0.1320\r\n"
              "   Job road survey\r\n"
              "017,DMS,DMS\r\n190,3=DECR,900000\r\n"
              "180,,,1,,1000.0000,2000.0000,100.0000\r\n"
              "200,1,2,VASD,0453020,7=1.5400\r\n"
              "201,FLY,,STN,0903000,0895958,100.0000,1.5000,,,3\r\n"
              "   SO,6,101,1.5000,25.0000,210.45000,90.01000,,STAKE\r\n"
              "999\r\nfini\r\n");
    // The temporary job file is removed after a successful export.
    EXPECT_TRUE(noTemporaryJobFile());

    // Only the chosen records.
    ASSERT_EQ(exportMoss(path("part.mos"), {"--records", "3"}).status, kExitOk);
    const std::string part = readFile(path("part.mos"));
    EXPECT_NE(part.find("\r\n180,,,1,"), std::string::npos) << part;
    EXPECT_EQ(part.find("\r\n200,"), std::string::npos) << part;
}

TEST_F(MossCli, FailuresSayTheProgramsMessageAndCode) {
    // Not registered: nothing is written.
    Result r = exportMoss(path("a.mos"));
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_EQ(r.err, "linvale-cli: error: CLSIDFromProgID Failed\n");
    EXPECT_FALSE(fs::exists(path("a.mos")));

    // Registered, but no library there.
    std::ofstream(m_dir / "machine.reg", std::ios::binary)
        << "Windows Registry Editor Version 5.00\r\n\r\n"
           "[Software\\Quarn\\Linvale\\Plugins]\r\n\"gridferry.CLSGRIDFERRY\"=\""
        << path("road.lvj") << "\"\r\n";
    // The hive now maps gridferry.CLSGRIDFERRY to road.lvj, a file that is not a library. The
    // lookup passes, but CreateDispatch fails.
    r = exportMoss(path("a.mos"));
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_EQ(r.err, "linvale-cli: error: CreateDispatch Failed\n");
    EXPECT_FALSE(fs::exists(path("a.mos")));

    // From here on the export reaches the plug-in.
    registerPlugin();
    // NEZ: written with its warning, and the plug-in's code.
    writeJob("NEZ");
    r = exportMoss(path("nez.mos"));
    // A plug-in warning still fails the command, with the plug-in's code appended. The output file
    // is written all the same and holds the warning line.
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_EQ(r.err,
              "linvale-cli: error: Warning. Invalid settings. See output MOSS file for detail. "
              "(code -31)\n");
    EXPECT_NE(readFile(path("nez.mos")).find("\r\n   **WARNING** Coord Order 0 Not Supported\r\n"),
              std::string::npos);

    // A vertical angle zero the plug-in does not know: its message box on
    // standard error, and the warning.
    writeJob("ENZ", "Nadir");
    r = exportMoss(path("nadir.mos"));
    EXPECT_EQ(r.status, kExitFailed);
    // Only parts are matched, because standard error also carries the message box text.
    EXPECT_NE(r.err.find("Assuming Zero Va:Zenith"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("(code -31)"), std::string::npos) << r.err;
    EXPECT_NE(readFile(path("nadir.mos")).find("   **WARNING** Zero VA Nadir Not Supported\r\n"),
              std::string::npos);

    const std::string nowhere = path("none/x.mos");
    writeJob("ENZ");
    // The folder none does not exist, so the file cannot be created. The temporary job file must
    // be removed on this failure too.
    r = exportMoss(nowhere);
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_EQ(r.err, "linvale-cli: error: Error. Can't create output file \"" + nowhere +
                         "\" (code -3)\n");
    EXPECT_TRUE(noTemporaryJobFile());
}

}  // namespace
}  // namespace linvale::cli::test
