// linvale-cli with code list files: the file as stored, the codes as a host
// reads them, and the refusal of damaged files.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli.h"
#include "cli_run.h"
#include "clt_file.h"
#include "linvale/platform/settings_store.h"
#include "linvale/test/scratch.h"
#include "transfer/simulated_instrument.h"

namespace linvale::cli::test {
namespace {

// Forwards to runCli so the tests stay short; the Result carries the exit status together with the
// out and err texts that the assertions compare whole.
Result cli(const std::vector<std::string>& args) {
    return runCli(args);
}

// Binary mode keeps the bytes as given. The temporary stream is closed at the end of the
// statement, so the file is complete before a later line reads it.
void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A root, a folder and two codes: a symbol with a NaN ground size and a
// line without Chartix kind.
tagsmith::CodeList smallList() {
    tagsmith::CodeList list;
    // Sorted 0 and target 2 are the values that the header line of show prints back.
    list.sorted = 0;
    list.target = 2;
    list.root.label = "site";
    // The root's attributes are cleared, so its attrs field prints as an empty list.
    list.root.item.attributes.clear();
    tagsmith::CodeListNode folder{"TREES", tagsmith::newItem(1), {}};
    folder.item.firstText = "TREES";
    folder.item.attributes.resize(1);
    folder.item.attributes[0].children.push_back({3, "n", "t\"q", "e", "\xE9", {}});
    tagsmith::CodeListNode oak{"OAK", tagsmith::newItem(0), {}};
    oak.item.firstText = "OAK";
    oak.item.secondText = "TR-OAK";
    oak.item.attributes.clear();
    oak.item.chartixKind = tagsmith::kSymbol;
    oak.item.MapRef = "TREE";
    oak.item.SizeType = 1;
    // A NaN ground size is printed as the string "nan" instead of a number, both by show (ground)
    // and by records (size).
    oak.item.groundSize = std::nan("");
    oak.item.reservedIntegers = {1, 2, 3, 4};
    // 0.1 has no exact double, so show prints it with 17 significant digits as
    // 0.10000000000000001.
    oak.item.reservedReals[1] = 0.1;
    oak.item.reservedTexts[3] = "r";
    folder.children.push_back(oak);
    list.root.children.push_back(folder);
    tagsmith::CodeListNode fence{"FENCE", tagsmith::newItem(0), {}};
    fence.item.firstText = "FENCE";
    fence.item.attributes.clear();
    // In records, FENCE comes out with an empty size_type, line_style "S" and dim "3"; OAK's
    // SizeType 1 comes out as "G".
    fence.item.SizeType = 7;
    fence.item.PlineType = 1;
    list.root.children.push_back(fence);
    return list;
}

TEST(CodesCli, ShowPrintsTheFileAsStored) {
    linvale::test::TempDir dir;
    const std::string file = (dir / "site.clt").string();
    ASSERT_TRUE(tagsmith::saveCodeList(smallList(), file));
    const Result r = cli({"codes", "show", file});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.err, "");
    // The shared end of each node line whose code fields keep their defaults (chartix -1, zero
    // reserved values). The root and the folder both end this way.
    const std::string tail =
        "\"chartix\": -1, \"mapref\": \"\", \"ignore\": 0, \"layer\": \"\", \"size_type\": 0, "
        "\"paper\": 1, \"ground\": 1, \"scale\": 1, \"line_type\": 0, \"pline_type\": 0, "
        "\"smooth\": 0, \"res_int\": [0, 0, 0, 0], \"res_real\": [0, 0, 0, 0], "
        "\"res_text\": [\"\", \"\", \"\", \"\"]}\n";
    // One header line, then one line per node in depth-first order: root at depth 0, TREES at 1,
    // OAK at 2 inside it, then FENCE back at depth 1.
    EXPECT_EQ(r.out,
              "{\"version\": 100, \"sorted\": 0, \"target\": 2}\n"
              "{\"depth\": 0, \"label\": \"site\", \"type\": 1, \"text1\": \"\", \"text2\": \"\", "
              "\"text3\": \"\", \"attrs\": [], " +
                  tail +
                  "{\"depth\": 1, \"label\": \"TREES\", \"type\": 1, \"text1\": \"TREES\", "
                  "\"text2\": \"\", \"text3\": \"\", \"attrs\": [{\"type\": 0, \"name\": \"\", "
                  "\"text\": \"\", \"extra\": \"\", \"value\": \"SELECT\", \"children\": "
                  "[{\"type\": 3, \"name\": \"n\", \"text\": \"t\\\"q\", \"extra\": \"e\", "
                  "\"value\": \"\\u00e9\", \"children\": []}]}], " +
                  tail +
                  "{\"depth\": 2, \"label\": \"OAK\", \"type\": 0, \"text1\": \"OAK\", \"text2\": "
                  "\"TR-OAK\", \"text3\": \"\", \"attrs\": [], \"chartix\": 0, \"mapref\": "
                  "\"TREE\", \"ignore\": 0, \"layer\": \"\", \"size_type\": 1, \"paper\": 1, "
                  "\"ground\": \"nan\", \"scale\": 1, \"line_type\": 0, \"pline_type\": 0, "
                  "\"smooth\": 0, \"res_int\": [1, 2, 3, 4], \"res_real\": [0, "
                  "0.10000000000000001, 0, 0], \"res_text\": [\"\", \"\", \"\", \"r\"]}\n"
                  "{\"depth\": 1, \"label\": \"FENCE\", \"type\": 0, \"text1\": \"FENCE\", "
                  "\"text2\": \"\", \"text3\": \"\", \"attrs\": [], \"chartix\": -1, \"mapref\": "
                  "\"\", \"ignore\": 0, \"layer\": \"\", \"size_type\": 7, \"paper\": 1, "
                  "\"ground\": 1, \"scale\": 1, \"line_type\": 0, \"pline_type\": 1, "
                  "\"smooth\": 0, \"res_int\": [0, 0, 0, 0], \"res_real\": [0, 0, 0, 0], "
                  "\"res_text\": [\"\", \"\", \"\", \"\"]}\n");
}

TEST(CodesCli, RecordsPrintsTheCodesAsAHostReadsThem) {
    linvale::test::TempDir dir;
    const std::string file = (dir / "site.clt").string();
    ASSERT_TRUE(tagsmith::saveCodeList(smallList(), file));
    Result r = cli({"codes", "records", file});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    // Only codes are printed, never the root or the folder. OAK shows its second text TR-OAK as
    // the code. FENCE has no second text and appears under its own name.
    EXPECT_EQ(r.out,
              "{\"kind\": \"P\", \"code\": \"TR-OAK\", \"mapref\": \"TREE\", \"size\": \"nan\", "
              "\"size_type\": \"G\", \"ignore\": 0, \"layer\": \"\", \"line_style\": \"\", "
              "\"dim\": \"\", \"smooth\": 0}\n"
              "{\"kind\": \"S\", \"code\": \"FENCE\", \"mapref\": \"\", \"size\": 0, "
              "\"size_type\": \"\", \"ignore\": 0, \"layer\": \"\", \"line_style\": \"S\", "
              "\"dim\": \"3\", \"smooth\": 0}\n");

    // A default list holding only its root saves fine, and records prints nothing and still
    // succeeds, unlike convert and export, which refuse it.
    tagsmith::CodeList folders;
    ASSERT_TRUE(tagsmith::saveCodeList(folders, (dir / "empty.clt")));
    r = cli({"codes", "records", (dir / "empty.clt").string()});
    EXPECT_EQ(r.status, kExitOk);
    EXPECT_EQ(r.out, "");
}

TEST(CodesCli, RefusesDamagedFilesWithTheirMessage) {
    linvale::test::TempDir dir;
    const std::string good = tagsmith::serializeCodeList(smallList());
    // Cutting the last three bytes leaves a file that fails to load with the generic message.
    writeBytes(dir / "cut.clt", good.substr(0, good.size() - 3));
    std::string foreign = good;
    // Changing byte 1 is enough for the file to be reported as not a CodeList file at all.
    foreign[1] = 't';
    writeBytes(dir / "foreign.clt", foreign);
    std::string newer = good;
    // Byte 9 is where the version is read, as the expected message shows 101 against the supported
    // 100.
    newer[9] = 101;
    writeBytes(dir / "newer.clt", newer);
    struct Case {
        const char* file;
        std::string message;
    };
    // The foreign-file message quotes the full path that was passed on the command line.
    const std::string foreignPath = (dir / "foreign.clt").string();
    const Case cases[] = {
        {"cut.clt", "Failed to load code list."},
        {"missing.clt", "Failed to load code list."},
        {"foreign.clt", "The file \"" + foreignPath + "\" is not a CodeList file."},
        {"newer.clt", "CodeList file version 101 is not supported by the app (version 100)."},
    };
    // Show and records share the same loading, so both must fail with kExitFailed, print nothing
    // and give the same prefixed message.
    for (const Case& c : cases) {
        for (const char* sub : {"show", "records"}) {
            SCOPED_TRACE(std::string(c.file) + " " + sub);
            const Result r = cli({"codes", sub, (dir / c.file).string()});
            EXPECT_EQ(r.status, kExitFailed);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "linvale-cli: error: " + c.message + "\n");
        }
    }
}

TEST(CodesCli, UsageErrors) {
    // None of these files exists. Each case still gets kExitUsage rather than kExitFailed, which
    // shows the arguments are checked before any file is opened.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"codes"},
                                                 {"codes", "check2", "a.clt"},
                                                 {"codes", "check", "a.clt", "--port", "x"},
                                                 {"codes", "show"},
                                                 {"codes", "show", "a.clt", "b.clt"},
                                                 {"codes", "records", "--sorted", "a.clt"}}) {
        const Result r = cli(args);
        EXPECT_EQ(r.status, kExitUsage) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// Reads the whole file in binary. A file that cannot be opened reads as an empty string.
std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

tagsmith::CodeListNode node(std::string label, std::int32_t type, std::string stored = "",
                            std::string help = "") {
    // The label also becomes the first text, the stored code the second text and the help the
    // third. Type 1 makes a folder and type 0 a code.
    tagsmith::CodeListNode n{label, tagsmith::newItem(type), {}};
    n.item.firstText = std::move(label);
    n.item.secondText = std::move(stored);
    n.item.thirdText = std::move(help);
    return n;
}

// The list of the examples: the folder A holding the code X stored as Y,
// unsorted, for `target`.
tagsmith::CodeList siteList(std::int32_t target) {
    tagsmith::CodeList list;
    list.target = target;
    // Only target 0 is built sorted, matching convert, which keeps a target 0 list sorted.
    list.sorted = target == 0 ? 1 : 0;
    list.root.label = "SITE";
    tagsmith::CodeListNode a = node("A", 1);
    a.children.push_back(node("X", 0, "Y", "help of X"));
    list.root.children.push_back(a);
    return list;
}

// Every code list command keeps its settings in hives of its own.
class CodesCliFiles : public ::testing::Test {
  protected:
    linvale::test::TempDir dir;
    // Both settings hives are redirected into the temporary folder, so the port and rate that
    // upload stores can be read back there. dir is declared first, so it exists when these paths
    // are built.
    linvale::test::ScopedEnv env{{"LINVALE_MACHINE_HIVE", (dir / "machine.reg").c_str()},
                                 {"LINVALE_USER_HIVE", (dir / "user.reg").c_str()}};
    // Uses EXPECT, because ASSERT cannot be used in a function that returns a value; the path is
    // returned either way.
    std::string save(const tagsmith::CodeList& list, const std::string& name) {
        const std::string file = (dir / name).string();
        EXPECT_TRUE(tagsmith::saveCodeList(list, file));
        return file;
    }
};

TEST_F(CodesCliFiles, CheckPrintsTheFlaggedItemsWithPathAndReasons) {
    tagsmith::CodeList list = siteList(2);
    // The 18-character root name is over the limit of 16. The 17-letter code and its 43-character
    // help are added below.
    list.root.label = "A_LONG_SITE_NAME_X";
    list.root.children[0].children.push_back(
        node("ABCDEFGHIJKLMNOPQ", 0, "", std::string(43, 'h')));
    const std::string file = save(list, "site.clt");
    Result r = cli({"codes", "check", file});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    // flags is a bit set: 1 marks the name length and 4 the help length, so the code with both
    // faults shows 5. Flagged items go to standard output, and the count goes to standard error.
    EXPECT_EQ(r.out,
              "{\"path\": [\"A_LONG_SITE_NAME_X\"], \"flags\": 1, \"reasons\": "
              "[\"16 < NameLen\"]}\n"
              "{\"path\": [\"A_LONG_SITE_NAME_X\", \"A\", \"ABCDEFGHIJKLMNOPQ\"], "
              "\"flags\": 5, \"reasons\": [\"16 < NameLen\", \"42 < HelpLen\"]}\n");
    EXPECT_EQ(r.err, "linvale-cli: Found 2 item(s) with compatibility error.\n");

    // VX-D/E/F does not measure the root, and has no help limit.
    r = cli({"codes", "check", file, "--target", "vxdef"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out,
              "{\"path\": [\"A_LONG_SITE_NAME_X\", \"A\", \"ABCDEFGHIJKLMNOPQ\"], "
              "\"flags\": 1, \"reasons\": [\"12 < NameLen\"]}\n");
    // Target 3 finds nothing, so standard output stays empty and only the message on standard
    // error says so.
    r = cli({"codes", "check", file, "--target", "3"});
    EXPECT_EQ(r.status, kExitOk);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "linvale-cli: No compatibility errors found.\n");
}

TEST_F(CodesCliFiles, ConvertSavesUnderTheNewNameWithTheOptionsApplied) {
    tagsmith::CodeList list = siteList(2);
    list.root.label = "NO_NAME";
    // Z is put before A, so only the sorting asked for by --sorted on brings A to the front.
    list.root.children.insert(list.root.children.begin(), node("Z", 0));
    const std::string file = save(list, "site.clt");
    const auto out = dir / "sub" / "renamed.clt";
    // The output goes into the sub folder, which does not exist yet, so convert has to create it.
    Result r =
        cli({"codes", "convert", file, "-o", out.string(), "--target", "orbis", "--sorted", "on"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out, "");
    tagsmith::LoadResult read = tagsmith::loadCodeList(out);
    ASSERT_EQ(read.status, tagsmith::LoadStatus::Ok);
    EXPECT_EQ(read.list.target, 3);
    EXPECT_EQ(read.list.sorted, 1);
    EXPECT_EQ(read.list.root.label, "renamed") << "a root still NO_NAME takes the list's name";
    EXPECT_EQ(read.list.root.children[0].label, "A");

    // Target 0 sorts and stays sorted.
    r = cli({"codes", "convert", file, "-o", out.string(), "--target", "vxdef"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    read = tagsmith::loadCodeList(out);
    EXPECT_EQ(read.list.sorted, 1);
    EXPECT_EQ(read.list.root.children[0].label, "A");

    // Each refused call below must leave the previous output byte for byte as it was.
    const std::string before = readBytes(out);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"codes", "convert", file, "-o", out.string(), "--target",
                                   "vxdef", "--sorted", "off"},
          {"codes", "convert", out.string(), "-o", out.string(), "--sorted", "off"},
          {"codes", "convert", file, "-o", (dir / "x.txt").string()},
          {"codes", "convert", file, "-o", out.string(), "--sorted", "maybe"},
          {"codes", "convert", file, "-o", out.string(), "--target", "vxe"},
          {"codes", "convert", file}}) {
        r = cli(args);
        EXPECT_EQ(r.status, kExitUsage) << args.back();
        EXPECT_EQ(readBytes(out), before);
    }

    // A list of only its root is refused; nothing is written.
    tagsmith::CodeList empty;
    const std::string emptyFile = save(empty, "empty.clt");
    // The refusal comes with kExitFailed, and no output file is created.
    r = cli({"codes", "convert", emptyFile, "-o", (dir / "e2.clt").string()});
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_EQ(r.err, "linvale-cli: error: Code List is empty.\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "e2.clt"));
}

TEST_F(CodesCliFiles, ExportWritesWhatTheTargetReads) {
    const std::string file = save(siteList(1), "site.clt");
    struct Case {
        const char* target;
        std::string expected;
    };
    // vxdef writes DEFAULT in place of the root name, while vxh keeps the root label SITE. Both
    // give each code as its name and its stored code. orbis writes the folder, then each code
    // indented by a tab with its help in angle brackets. All lines end in CRLF.
    const Case cases[] = {
        {"vxdef",
         "  DEFAULT\r\n  {\r\n    \"A\"\r\n    {\r\n      \"X\", \"Y\"\r\n    }\r\n  }\r\n"},
        {"vxh", "  SITE\r\n  {\r\n    \"A\"\r\n    {\r\n      \"X\", \"Y\"\r\n    }\r\n  }\r\n"},
        {"orbis", "A\r\n\tX<help of X>\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const auto out = dir / (std::string("out-") + c.target);
        const Result r = cli({"codes", "export", file, "-o", out.string(), "--target", c.target});
        ASSERT_EQ(r.status, kExitOk) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(readBytes(out), c.expected);
    }

    const auto cod = dir / "site.cod";
    // The raptor target writes a binary file whose first four bytes are fixed. It also leaves
    // raptoradbg.txt and an empty raptora.log in the temporary folder.
    Result r = cli({"codes", "export", file, "-o", cod.string(), "--target", "raptor"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(readBytes(cod).substr(0, 4), std::string("SL\x02\x00", 4));
    EXPECT_TRUE(std::filesystem::exists(dir / "raptoradbg.txt"));
    EXPECT_EQ(readBytes(dir / "raptora.log"), "");
}

TEST_F(CodesCliFiles, ExportRefusals) {
    tagsmith::CodeList big = siteList(2);
    tagsmith::CodeListNode& a = big.root.children[0];
    a.children.clear();
    for (int i = 0; i < 31; ++i) {
        a.children.push_back(node("C" + std::to_string(100 + i), 0));
    }
    const std::string bigFile = save(big, "big.clt");
    const auto out = dir / "big.cod";
    // 31 codes break the limit of 24 children first.
    Result r = cli({"codes", "export", bigFile, "-o", out.string()});
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_EQ(r.err,
              "linvale-cli: error: Found 1 item(s) with compatibility error.\nPlease fix error(s) "
              "before export\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(std::filesystem::exists(out));

    // A stored code too long for the file's length byte.
    tagsmith::CodeList longText = siteList(2);
    // 255 characters is one over the limit of 254. The console gives only a generic error, and the
    // reason goes to raptora.log with a CRLF ending.
    longText.root.children[0].children[0].item.secondText = std::string(255, 's');
    const std::string longFile = save(longText, "long.clt");
    r = cli({"codes", "export", longFile, "-o", out.string()});
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_EQ(r.err, "linvale-cli: error: Error: Exporting RaptorA/B Code List.\n");
    EXPECT_EQ(readBytes(dir / "raptora.log"),
              "Error: Selection list 'A' holds a text longer than 254 characters.\r\n");
    EXPECT_FALSE(std::filesystem::exists(out));

    tagsmith::CodeList empty;
    r = cli({"codes", "export", save(empty, "empty.clt"), "-o", out.string()});
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_EQ(r.err, "linvale-cli: error: Code List is empty.\n");

    const auto missing = dir / "no-folder" / "out.txt";
    // orbis is used so the long text is not refused first. Export then fails because it does not
    // create the missing folder, unlike convert.
    r = cli({"codes", "export", longFile, "-o", missing.string(), "--target", "orbis"});
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_EQ(r.err, "linvale-cli: error: Failed to create file \"" + missing.string() + "\".\n");
}

// The byte the instrument sends to release the hold that holdWithXoff set.
constexpr char kXon = 0x11;
// The instrument pauses the port before the upload opens it.
void pauseBeforeUpload(linvale::test::SimulatedInstrument& instrument) {
    instrument.holdWithXoff();
    // The pause gives the hold time to take effect before the command opens the port, so its first
    // line has to wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// Matches the vxdef export of the same list, because upload sends exactly that text.
const std::string kSiteText =
    "  DEFAULT\r\n  {\r\n    \"A\"\r\n    {\r\n      \"X\", \"Y\"\r\n    }\r\n  }\r\n";

TEST_F(CodesCliFiles, UploadSendsTheListAndKeepsThePort) {
    const std::string file = save(siteList(0), "site.clt");
    linvale::test::SimulatedInstrument instrument;
    // Collection starts before the upload, so every byte the command sends is recorded.
    instrument.collect();
    Result r = cli({"codes", "upload", file, "--port", instrument.path(), "--baud", "9600"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "linvale-cli: Upload complete\n");
    // Bytes may still arrive after the command returns, so this waits up to about one second for
    // the full text.
    for (int i = 0; i < 100 && instrument.collected().size() < kSiteText.size(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(instrument.collected(), kSiteText);
    // The temporary file used for sending must be removed once the upload is done.
    EXPECT_FALSE(std::filesystem::exists(dir / "QuarnVX-D.tmp"));
    const platform::SettingsStore machine(dir / "machine.reg");
    const std::string comms = "Software\\Quarn\\Linvale\\Comms";
    EXPECT_EQ(machine.readString(comms, "Port"), instrument.path());
    EXPECT_EQ(machine.readString(comms, "Baud"), "9600");

    // Without options: the stored port and rate.
    ASSERT_TRUE(platform::SettingsStore(dir / "machine.reg").writeString(comms, "Port", "com3"));
    // The variable points the port name com3 at the simulated device, so a run without --port can
    // reach the instrument through the stored setting.
    const linvale::test::ScopedEnv port{{"LINVALE_PORT_COM3", instrument.path().c_str()}};
    instrument.stop();
    // Stopping and collecting again starts a fresh record, so the second upload must deliver the
    // full text on its own.
    instrument.collect();
    r = cli({"codes", "upload", file});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(machine.readString(comms, "Port"), "com3");
    // The rate of 9600 stored by the first run is used again and kept.
    EXPECT_EQ(machine.readString(comms, "Baud"), "9600");
    for (int i = 0; i < 100 && instrument.collected().size() < kSiteText.size(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(instrument.collected(), kSiteText);
}

TEST_F(CodesCliFiles, UploadFailures) {
    const std::string file = save(siteList(0), "site.clt");
    Result r = cli({"codes", "upload", file, "--port", (dir / "no-such-port").string()});
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_EQ(r.err, "linvale-cli: error: Failed to initialize COM Port.\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "QuarnVX-D.tmp"));
    EXPECT_FALSE(std::filesystem::exists(dir / "machine.reg")) << "nothing stored";

    r = cli({"codes", "upload", file, "--target", "vxh", "--port", "/dev/null"});
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_EQ(r.err, "linvale-cli: error: Only VX-D/E/F code lists can be uploaded.\n");

    // 57600, a value with the letter O in place of zeros, and an empty value are all usage errors,
    // found before any port is looked up.
    for (const char* baud : {"57600", "48OO", ""}) {
        r = cli({"codes", "upload", file, "--baud", baud});
        EXPECT_EQ(r.status, kExitUsage) << baud;
    }

    // The instrument pulls the cable: the line cannot go.
    linvale::test::SimulatedInstrument instrument;
    pauseBeforeUpload(instrument);
    // The hang-up comes 300 ms in, while the first line is still held, so the send fails with
    // Transfer Error and still removes its temporary file.
    std::thread cable([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        instrument.hangUp();
    });
    r = cli({"codes", "upload", file, "--port", instrument.path()});
    cable.join();
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_EQ(r.err, "linvale-cli: error: Transfer Error\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "QuarnVX-D.tmp"));
}

TEST_F(CodesCliFiles, CtrlCCancelsTheUpload) {
    const std::string file = save(siteList(0), "site.clt");
    linvale::test::SimulatedInstrument instrument;
    pauseBeforeUpload(instrument);
    instrument.collect();
    // Ctrl+C comes while the first line waits; the instrument then lets it go,
    // and it is the last line sent.
    std::thread user([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(::getpid(), SIGINT);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        instrument.send(std::string(1, kXon));
    });
    const Result r = cli({"codes", "upload", file, "--port", instrument.path()});
    user.join();
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_EQ(r.err, "linvale-cli: error: Transfer Canceled By User.\n");
    // Waits up to two seconds for the 11 bytes of the first line, then 50 ms more, so that any
    // stray later line would show up in the comparison.
    for (int i = 0; i < 200 && instrument.collected().size() < 11; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(instrument.collected(), "  DEFAULT\r\n") << "a partial list";
    EXPECT_FALSE(std::filesystem::exists(dir / "QuarnVX-D.tmp"));
}

}  // namespace
}  // namespace linvale::cli::test
