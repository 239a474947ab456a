// linvale-cli with code list files: the file as stored, the codes as a host
// reads them, and the refusal of damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "clt_file.h"
#include "linvale/test/scratch.h"

namespace linvale::cli::test {
namespace {

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

Result cli(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    std::istringstream in;
    Result r;
    r.status = run(args, in, out, err, false);
    r.out = out.str();
    r.err = err.str();
    return r;
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A root, a folder and two codes: a symbol with a NaN ground size and a
// line without Chartix kind.
tagsmith::CodeList smallList() {
    tagsmith::CodeList list;
    list.sorted = 0;
    list.target = 2;
    list.root.label = "site";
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
    oak.item.groundSize = std::nan("");
    oak.item.reservedIntegers = {1, 2, 3, 4};
    oak.item.reservedReals[1] = 0.1;
    oak.item.reservedTexts[3] = "r";
    folder.children.push_back(oak);
    list.root.children.push_back(folder);
    tagsmith::CodeListNode fence{"FENCE", tagsmith::newItem(0), {}};
    fence.item.firstText = "FENCE";
    fence.item.attributes.clear();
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
    const std::string tail =
        "\"chartix\": -1, \"mapref\": \"\", \"ignore\": 0, \"layer\": \"\", \"size_type\": 0, "
        "\"paper\": 1, \"ground\": 1, \"scale\": 1, \"line_type\": 0, \"pline_type\": 0, "
        "\"smooth\": 0, \"res_int\": [0, 0, 0, 0], \"res_real\": [0, 0, 0, 0], "
        "\"res_text\": [\"\", \"\", \"\", \"\"]}\n";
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
    EXPECT_EQ(r.out,
              "{\"kind\": \"P\", \"code\": \"TR-OAK\", \"mapref\": \"TREE\", \"size\": \"nan\", "
              "\"size_type\": \"G\", \"ignore\": 0, \"layer\": \"\", \"line_style\": \"\", "
              "\"dim\": \"\", \"smooth\": 0}\n"
              "{\"kind\": \"S\", \"code\": \"FENCE\", \"mapref\": \"\", \"size\": 0, "
              "\"size_type\": \"\", \"ignore\": 0, \"layer\": \"\", \"line_style\": \"S\", "
              "\"dim\": \"3\", \"smooth\": 0}\n");

    tagsmith::CodeList folders;
    ASSERT_TRUE(tagsmith::saveCodeList(folders, (dir / "empty.clt")));
    r = cli({"codes", "records", (dir / "empty.clt").string()});
    EXPECT_EQ(r.status, kExitOk);
    EXPECT_EQ(r.out, "");
}

TEST(CodesCli, RefusesDamagedFilesWithTheirMessage) {
    linvale::test::TempDir dir;
    const std::string good = tagsmith::serializeCodeList(smallList());
    writeBytes(dir / "cut.clt", good.substr(0, good.size() - 3));
    std::string foreign = good;
    foreign[1] = 't';
    writeBytes(dir / "foreign.clt", foreign);
    std::string newer = good;
    newer[9] = 101;
    writeBytes(dir / "newer.clt", newer);
    struct Case {
        const char* file;
        std::string message;
    };
    const std::string foreignPath = (dir / "foreign.clt").string();
    const Case cases[] = {
        {"cut.clt", "Failed to load code list."},
        {"missing.clt", "Failed to load code list."},
        {"foreign.clt", "The file \"" + foreignPath + "\" is not a CodeList file."},
        {"newer.clt", "CodeList file version 101 is not supported by the app (version 100)."},
    };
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
    for (const std::vector<std::string>& args : {std::vector<std::string>{"codes"},
                                                 {"codes", "check2", "a.clt"},
                                                 {"codes", "show"},
                                                 {"codes", "show", "a.clt", "b.clt"},
                                                 {"codes", "records", "--sorted", "a.clt"}}) {
        const Result r = cli(args);
        EXPECT_EQ(r.status, kExitUsage) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
}  // namespace linvale::cli::test
