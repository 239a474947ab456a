// The code list file: what the writer puts down byte by byte, that every
// list reads back as it was, and that every kind of damaged file is refused
// as a whole.
#include "clt_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "clt_builder.h"
#include "linvale/test/scratch.h"

namespace tagsmith {
namespace {

using test::CltBuilder;

// Builds a code node (item type 0) with the label copied into firstText and the stored code in
// secondText.
CodeListNode codeNode(std::string label, std::string stored = "") {
    CodeListNode node{label, newItem(0), {}};
    node.item.firstText = label;
    node.item.secondText = std::move(stored);
    return node;
}

// Builds a folder node: item type 1, with its label also in firstText.
CodeListNode folderNode(std::string label) {
    CodeListNode node{label, newItem(1), {}};
    node.item.firstText = label;
    return node;
}

// A list that uses every field: reserved values, nested attribute children,
// texts in all three length forms, folders in folders.
CodeList richList() {
    CodeList list;
    list.sorted = 0;
    list.target = 2;
    list.root.label = "survey";
    CodeListNode trees = folderNode("TREES");
    trees.item.secondText = "T";
    trees.item.attributes[0].value = "TREE TYPE";
    CodeListNode oak = codeNode("OAK", "TR-OAK");
    // 300 characters need the 16-bit length form.
    oak.item.thirdText = std::string(300, 'h');
    oak.item.chartixKind = kSymbol;
    oak.item.MapRef = "TREE_SYM";
    oak.item.Layer = "VEG";
    oak.item.SizeType = 1;
    oak.item.paperSize = 0.25;
    // A tiny negative double and a huge one, with 1e-300 below, check that sizes and reals go
    // through the file unchanged.
    oak.item.groundSize = -3.5e-7;
    oak.item.scaleSize = 1e300;
    oak.item.ignoreCode = 1;
    // INT32 max shows that the reserved integers keep all 32 bits.
    oak.item.reservedIntegers = {1, -2, 3, 2147483647};
    oak.item.reservedReals = {0.5, -1.0, 2.0, 1e-300};
    // 254 is the longest one-byte length and 255 the shortest that needs the longer form.
    oak.item.reservedTexts = {"a", "", std::string(254, 'b'), std::string(255, 'c')};
    // Attribute children nest two levels deep, and the grandchild's negative type is kept as
    // given.
    oak.item.attributes[1] = CodeListAttr{1, "name", "Girth?", "extra", "4", {}};
    oak.item.attributes[1].children.push_back(CodeListAttr{7, "child", "", "", "x", {}});
    oak.item.attributes[1].children[0].children.push_back(
        CodeListAttr{-3, "grandchild", "t", "e", "", {}});
    trees.children.push_back(oak);
    CodeListNode sub = folderNode("SUB");
    // Type 5 on a folder shows that the item type is stored as given, not limited to 0 or 1.
    sub.item.type = 5;
    // A 70000-character label needs the 32-bit length form.
    sub.children.push_back(codeNode(std::string(70000, 'L')));
    trees.children.push_back(sub);
    list.root.children.push_back(trees);
    CodeListNode fence = codeNode("FENCE");
    fence.item.chartixKind = kLine;
    fence.item.LineType = 1;
    fence.item.PlineType = 1;
    fence.item.Smooth = 1;
    // With no attributes, the node writes an attribute count of 0.
    fence.item.attributes.clear();
    list.root.children.push_back(fence);
    return list;
}

TEST(CltFile, EveryListReadsBackAsItWasAndWritesTheSameBytes) {
    // A fresh list and one that uses every field.
    const CodeList lists[] = {newCodeList(), richList()};
    for (const CodeList& list : lists) {
        const std::string bytes = serializeCodeList(list);
        const LoadResult read = parseCodeList(bytes);
        ASSERT_EQ(read.status, LoadStatus::Ok);
        EXPECT_EQ(read.version, 100);
        EXPECT_EQ(read.list.sorted, list.sorted);
        EXPECT_EQ(read.list.target, list.target);
        EXPECT_TRUE(sameTree(read.list.root, list.root));
        // Writing what was read gives the same bytes, so no field is lost or changed on the way.
        EXPECT_EQ(serializeCodeList(read.list), bytes);
    }
}

TEST(CltFile, WritesTheLayoutByteForByte) {
    CodeList list;
    list.sorted = 1;
    list.target = 3;
    list.root = folderNode("R");
    list.root.item.attributes[0].children.push_back(CodeListAttr{2, "n", "t", "e", "v", {}});
    list.root.item.reservedIntegers[3] = 9;
    list.root.item.reservedReals[0] = 2.5;
    list.root.item.reservedTexts[1] = "z";
    list.root.children.push_back(codeNode("C", "S"));
    list.root.children[0].item.attributes.clear();

    CltBuilder expected;
    // Header: the signature as a text, then version 100, sorted 1 and target 3 as four-byte
    // little-endian numbers.
    expected.text("Tagsmith").number(100).number(1).number(3);
    // The root: depth, label, type, three texts, two attributes.
    expected.number(0).text("R").number(1).text("R").text("").text("").number(2);
    // The first default attribute: type 0, three empty texts, the value SELECT, then its child
    // count of one.
    expected.number(0).text("").text("").text("").text("SELECT").number(1);
    // Its child, followed by a count of 0 for its own children.
    expected.number(2).text("n").text("t").text("e").text("v").number(0);
    // The second default attribute, with value 10 and no children.
    expected.number(0).text("").text("").text("").text("10").number(0);
    // The fields after the attributes, laid out as in CltBuilder::tail except for the reserved
    // values set below.
    expected.number(-1).text("").number(0).text("").number(0).real(1.0).real(1.0).real(1.0);
    expected.number(0).number(0).number(0);
    // The four reserved integers, the last one 9.
    expected.number(0).number(0).number(0).number(9);
    expected.real(2.5).real(0.0).real(0.0).real(0.0);
    expected.text("").text("z").text("").text("");
    // The code one level down, without attributes.
    expected.number(1).text("C").number(0).text("C").text("S").text("").number(0);
    expected.tail();
    // A depth of -1 ends the tree.
    expected.end();
    EXPECT_EQ(serializeCodeList(list), expected.bytes);
}

TEST(CltFile, WritesEachTextInItsShortestLengthForm) {
    struct Case {
        std::size_t length;
        std::string prefix;
    };
    // Below 255, one byte holds the length. Up to 0xFFFD, a 0xFF byte is followed by a 16-bit
    // length. Beyond that, 0xFF and 0xFFFF lead a 32-bit length. 300 is 0x012C, so FF 2C 01; 70000
    // is 0x11170, so FF FF FF 70 11 01 00.
    const Case cases[] = {
        {0, std::string("\x00", 1)},
        {254, "\xFE"},
        {255, std::string("\xFF\xFF\x00", 3)},
        {300, std::string("\xFF\x2C\x01", 3)},
        {0xFFFD, "\xFF\xFD\xFF"},
        {0xFFFE, std::string("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)},
        {70000, std::string("\xFF\xFF\xFF\x70\x11\x01\x00", 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        CodeList list;
        list.root.label.assign(c.length, 'x');
        const std::string bytes = serializeCodeList(list);
        // Signature (9 bytes), version, sorted, target and the root's depth.
        constexpr std::size_t labelAt = 9 + 4 * 4;
        EXPECT_EQ(bytes.substr(labelAt, c.prefix.size()), c.prefix);
        const LoadResult read = parseCodeList(bytes);
        ASSERT_EQ(read.status, LoadStatus::Ok);
        // Every length form reads back to the same label.
        EXPECT_EQ(read.list.root.label, list.root.label);
    }
}

TEST(CltFile, ReadsTheLongerLengthFormsOfShortTexts) {
    CltBuilder file;
    file.header();
    // The root label "abc" is written in the 16-bit form although one byte would do; the 1 after
    // it is the type.
    file.number(0)
        .raw(std::string("\xFF\x03\x00"
                         "abc",
                         6))
        .number(1);
    // firstText "def" is written in the 32-bit form, its length 3 taking four bytes.
    file.raw(std::string("\xFF\xFF\xFF\x03\x00\x00\x00"
                         "def",
                         10))
        .text("")
        .text("")
        .number(0);
    file.tail().end();
    const LoadResult read = parseCodeList(file.bytes);
    ASSERT_EQ(read.status, LoadStatus::Ok);
    EXPECT_EQ(read.list.root.label, "abc");
    EXPECT_EQ(read.list.root.item.firstText, "def");
}

TEST(CltFile, ReadsWhatOtherVersionsAndWritersLeave) {
    // Version 99 shares the layout and is written back as 100.
    CltBuilder old;
    old.header("Tagsmith", 99).node(0, "R", 1).node(1, "A").end();
    LoadResult read = parseCodeList(old.bytes);
    ASSERT_EQ(read.status, LoadStatus::Ok);
    EXPECT_EQ(read.version, 99);
    // Bytes 9 to 12 follow the nine-byte signature and hold the version; 0x64 is 100.
    EXPECT_EQ(serializeCodeList(read.list).substr(9, 4), std::string("\x64\0\0\0", 4));

    // Bytes after the end of the tree are ignored; any non-zero sorted
    // flag counts as set.
    CltBuilder trailing;
    // Sorted 7 and target 0, with text after the end marker.
    trailing.header("Tagsmith", 100, 7, 0).node(0, "R", 1).end().raw("garbage");
    read = parseCodeList(trailing.bytes);
    ASSERT_EQ(read.status, LoadStatus::Ok);
    EXPECT_EQ(read.list.sorted, 1);

    // Levels go back up to any ancestor.
    CltBuilder levels;
    // Depth goes down one level at a time to 3, then jumps straight back to 1. Going up may skip
    // levels, while going down may take only one step.
    levels.header().node(0, "R", 1).node(1, "F", 1).node(2, "G", 1).node(3, "a");
    levels.node(1, "b").node(2, "c").end();
    read = parseCodeList(levels.bytes);
    ASSERT_EQ(read.status, LoadStatus::Ok);
    ASSERT_EQ(read.list.root.children.size(), 2u);
    EXPECT_EQ(read.list.root.children[0].children[0].children[0].label, "a");
    EXPECT_EQ(read.list.root.children[1].children[0].label, "c");
}

// A file refused, by the case's name, with the status expected.
struct Refusal {
    const char* name;
    std::string bytes;
    LoadStatus status;
};

std::vector<Refusal> refusals() {
    // A header and a root folder, the start of most damaged files here.
    const auto root = [] { return CltBuilder().header().node(0, "R", 1); };
    std::vector<Refusal> cases;
    // Unless a status is given, the refusal is expected as Malformed.
    const auto add = [&](const char* name, const CltBuilder& file,
                         LoadStatus status = LoadStatus::Malformed) {
        cases.push_back({name, file.bytes, status});
    };
    add("empty file", CltBuilder());
    // The signature is matched with its letter case.
    add("signature in other letter case", CltBuilder().header("TAGSMITH").node(0, "R", 1).end(),
        LoadStatus::NotCodeList);
    add("other signature", CltBuilder().header("Tagsmit").node(0, "R", 1).end(),
        LoadStatus::NotCodeList);
    add("version 101", CltBuilder().header("Tagsmith", 101).node(0, "R", 1).end(),
        LoadStatus::TooNew);
    add("no root", CltBuilder().header().end());
    add("first node below the root", CltBuilder().header().node(1, "R", 1).end());
    // A second node at depth 0 after the root.
    add("second root", root().node(1, "A").node(0, "R2", 1).end());
    add("depth that skips a level", root().node(1, "A", 1).node(3, "B").end());
    // -1 is the end marker, so only depths lower than that count as damage.
    add("depth below -1", root().node(-2, "A").end());
    // The file stops after a node, with no -1 following.
    add("no end marker", root().node(1, "A"));
    // A count of -1 right after the root's three texts.
    add("negative attribute count",
        CltBuilder().header().number(0).text("R").number(1).text("R").text("").text("").number(-1));
    // One attribute whose child count, after its type and four texts, is -5.
    add("negative attribute child count", CltBuilder()
                                              .header()
                                              .number(0)
                                              .text("R")
                                              .number(1)
                                              .text("R")
                                              .text("")
                                              .text("")
                                              .number(1)
                                              .number(0)
                                              .text("")
                                              .text("")
                                              .text("")
                                              .text("")
                                              .number(-5));
    // One level past the nesting that AcceptsTheLimitsThemselves accepts.
    add("attributes nested 65 levels", root().nestedNode(1, "A", 65).end());
    // Targets 0, 2 and 3 appear in accepted files; 4 and -1 are refused.
    add("target 4", CltBuilder().header("Tagsmith", 100, 0, 4).node(0, "R", 1).end());
    add("target -1", CltBuilder().header("Tagsmith", 100, 0, -1).node(0, "R", 1).end());
    // 0xFFFE in the 16-bit form is refused even though enough bytes follow it.
    add("length prefix 0xFF 0xFFFE", CltBuilder().header().number(0).raw(
                                         std::string("\xFF\xFE\xFF", 3) + std::string(70000, 'a')));
    // After the root, a depth of 1 and then a label that claims 0x20 bytes where only three
    // remain.
    add("one-byte length past the end", root().number(1).raw("\x20"
                                                             "abc"));
    add("16-bit length past the end", root().number(1).raw(std::string("\xFF\x00\x10"
                                                                       "abc",
                                                                       6)));
    // 0x7FFFFFFF is a length far past the end of the data.
    add("32-bit length past the end",
        root().number(1).raw(std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x7F"
                                         "abc",
                                         10)));
    // All-ones bytes read as a signed 32-bit length give -1.
    add("negative 32-bit length", root().number(1).raw(std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF"
                                                                   "abc",
                                                                   10)));
    CltBuilder deep = root();
    // This builds one level more than kMaxTreeDepth below the root.
    for (int depth = 1; depth <= kMaxTreeDepth + 1; ++depth) {
        deep.node(depth, "F", 1);
    }
    add("tree deeper than 256 levels", deep.end());
    return cases;
}

TEST(CltFile, RefusesEveryKindOfDamagedFileAsAWhole) {
    for (const Refusal& c : refusals()) {
        SCOPED_TRACE(c.name);
        const LoadResult read = parseCodeList(c.bytes);
        EXPECT_EQ(read.status, c.status);
        // Nothing of the file reaches the caller.
        EXPECT_TRUE(read.list.root.children.empty());
    }
}

TEST(CltFile, AcceptsTheLimitsThemselves) {
    CltBuilder nested;
    // Exactly kMaxAttributeLevels levels of attributes, with the attribute itself counted as level
    // 1.
    nested.header().node(0, "R", 1).nestedNode(1, "A", kMaxAttributeLevels).end();
    LoadResult read = parseCodeList(nested.bytes);
    ASSERT_EQ(read.status, LoadStatus::Ok);
    const CodeListAttr* attr = &read.list.root.children[0].item.attributes[0];
    // Following the first child at each level counts the nesting back.
    int levels = 1;
    while (!attr->children.empty()) {
        attr = &attr->children[0];
        ++levels;
    }
    EXPECT_EQ(levels, kMaxAttributeLevels);

    CltBuilder deep;
    deep.header().node(0, "R", 1);
    // Exactly kMaxTreeDepth levels below the root are accepted.
    for (int depth = 1; depth <= kMaxTreeDepth; ++depth) {
        deep.node(depth, "F", 1);
    }
    EXPECT_EQ(parseCodeList(deep.end().bytes).status, LoadStatus::Ok);
}

TEST(CltFile, AFileThatEndsAnywhereEarlyIsRefused) {
    CodeList list = richList();
    CodeListNode& longCode = list.root.children[0].children[1].children[0];
    // 0xFFFE characters take the 32-bit length form.
    longCode.label = std::string(0xFFFE, 'L');
    // A short firstText keeps the node from holding a second 0xFFFE-character text.
    longCode.item.firstText = "L";
    const std::string bytes = serializeCodeList(list);
    // Every cut before the end marker's last byte; inside the long label in
    // big steps, elsewhere byte by byte.
    const std::size_t longFrom = bytes.find(std::string(100, 'L'));
    // The size steps by 0xFF while the cut lies inside the label and at least 0x100 bytes before
    // its end, and by 1 elsewhere. That way the length bytes and both edges of the label are cut
    // at every byte.
    for (std::size_t size = 0; size < bytes.size();
         size += (size > longFrom && size + 0x100 < longFrom + 0xFFFE) ? 0xFF : 1) {
        const LoadResult read = parseCodeList(std::string_view(bytes).substr(0, size));
        // A prefix is refused as Malformed, not NotCodeList, even when it stops inside the
        // signature.
        ASSERT_EQ(read.status, LoadStatus::Malformed) << "cut at " << size;
        ASSERT_TRUE(read.list.root.children.empty());
    }
}

TEST(CltFile, MessagesNameThePathAndBothVersions) {
    const std::filesystem::path path = "/lists/my list.clt";
    LoadResult result;
    result.status = LoadStatus::NotCodeList;
    EXPECT_EQ(loadMessage(result, path), "The file \"/lists/my list.clt\" is not a CodeList file.");
    // A header alone, with version 101, is enough to get the status and the version that the
    // message names.
    result = parseCodeList(CltBuilder().header("Tagsmith", 101).bytes);
    EXPECT_EQ(loadMessage(result, path),
              "CodeList file version 101 is not supported by the app (version 100).");
    // Damaged and unopenable files share one message, which does not name the path.
    result.status = LoadStatus::Malformed;
    EXPECT_EQ(loadMessage(result, path), "Failed to load code list.");
    result.status = LoadStatus::CannotOpen;
    EXPECT_EQ(loadMessage(result, path), "Failed to load code list.");
}

std::string fileBytes(const std::filesystem::path& path) {
    // Reads the whole file in binary; a file that cannot be opened gives an empty string.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(CltFile, SaveReplacesTheFileWholeOrNotAtAll) {
    linvale::test::TempDir dir;
    // listPath joins the directory and the name, adding ".clt".
    const auto path = listPath(dir.path().string(), "survey");
    EXPECT_EQ(path, dir / "survey.clt");
    EXPECT_EQ(loadCodeList(path).status, LoadStatus::CannotOpen);
    // A directory given as the path cannot be opened either.
    EXPECT_EQ(loadCodeList(dir.path()).status, LoadStatus::CannotOpen);

    ASSERT_TRUE(saveCodeList(richList(), path));
    const LoadResult read = loadCodeList(path);
    ASSERT_EQ(read.status, LoadStatus::Ok);
    EXPECT_TRUE(sameTree(read.list.root, richList().root));

    // A write that fails half-way (the disk fills) leaves the old file.
    const std::string before = fileBytes(path);
    CodeList big = richList();
    big.root.children[0].item.thirdText.assign(1 << 20, 'x');
    {
        // The limit lets the file grow only 1000 bytes past the old one, so writing the 1 MiB text
        // fails part way.
        linvale::test::FileSizeLimit limit(before.size() + 1000);
        EXPECT_FALSE(saveCodeList(big, path));
    }
    // The old bytes remain and the directory holds a single entry, so no partly written file is
    // left beside them.
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
    // saveCodeList does not make the missing directory and returns false.
    EXPECT_FALSE(saveCodeList(richList(), dir / "missing" / "x.clt"));
}

// The inputs the fuzz target once stopped on: each is refused whole, or
// reads back as the same list after a write (a NaN size included).
TEST(CltFile, FuzzRegressionsReadBackOrAreRefusedWhole) {
    const auto folder =
        std::filesystem::path(LINVALE_SOURCE_DIR) / "fuzz" / "regressions" / "tagsmith";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        const LoadResult read = loadCodeList(entry.path());
        if (read.status != LoadStatus::Ok) {
            EXPECT_TRUE(read.list.root.children.empty());
            continue;
        }
        // Writing an accepted list and reading it back must give the same tree.
        const LoadResult again = parseCodeList(serializeCodeList(read.list));
        ASSERT_EQ(again.status, LoadStatus::Ok);
        EXPECT_TRUE(sameTree(again.list.root, read.list.root));
    }
    // An empty folder would let the test pass without checking anything, so at least one file is
    // required.
    EXPECT_GT(files, 0);
}

TEST(CltFile, OpeningReplacesTheListOnlyWithAWholeFile) {
    linvale::test::TempDir dir;
    CodeList stored = richList();
    // With target 0, the saved file still holds sorted 0.
    stored.target = 0;
    stored.root.children.push_back(codeNode("AAA"));
    ASSERT_TRUE(saveCodeList(stored, dir / "site.clt"));
    const std::string bytes = serializeCodeList(stored);
    // A copy one byte short, so it ends inside the end marker.
    std::ofstream(dir / "cut.clt", std::ios::binary) << bytes.substr(0, bytes.size() - 1);

    CodeList current = newCodeList();
    current.root.children.push_back(codeNode("MINE"));
    current.modified = true;
    // Failed opens leave the current list, its one code and its modified flag as they were.
    EXPECT_EQ(openList(current, dir / "cut.clt").status, LoadStatus::Malformed);
    EXPECT_EQ(openList(current, dir / "none.clt").status, LoadStatus::CannotOpen);
    ASSERT_EQ(current.root.children.size(), 1u);
    EXPECT_EQ(current.root.children[0].label, "MINE");
    EXPECT_TRUE(current.modified);

    ASSERT_EQ(openList(current, dir / "site.clt").status, LoadStatus::Ok);
    // name is the file name without .clt, and directory is the folder that holds it.
    EXPECT_EQ(current.name, "site");
    EXPECT_EQ(current.directory, dir.path().string());
    EXPECT_FALSE(current.modified);
    // A VX-D/E/F list opens sorted.
    EXPECT_EQ(current.sorted, 1);
    ASSERT_EQ(current.root.children.size(), 3u);
    // AAA, saved last, comes first.
    EXPECT_EQ(current.root.children[0].label, "AAA");
}

TEST(CltFile, SaveRefusesAnEmptyListAndNamesTheRoot) {
    linvale::test::TempDir dir;
    CodeList list = newCodeList();
    list.name = "field";
    list.directory = (dir / "new" / "lists").string();
    list.modified = true;
    bool changed = false;
    // A plain save refuses a list with no codes and does not make its directory.
    EXPECT_EQ(saveList(list, false, changed), SaveStatus::Empty);
    EXPECT_FALSE(std::filesystem::exists(dir / "new"));
    EXPECT_FALSE(changed);

    // Save As writes a list of its root alone, the root keeping "NO_NAME".
    EXPECT_EQ(saveList(list, true, changed), SaveStatus::Saved);
    // changed reports that the save went through, and modified is cleared.
    EXPECT_TRUE(changed);
    EXPECT_FALSE(list.modified);
    EXPECT_EQ(list.root.label, "NO_NAME");

    list.root.children.push_back(codeNode("C"));
    changed = false;
    // With a code in it, the plain save makes both directory levels, writes name.clt there and
    // sets the root label to the list's name.
    EXPECT_EQ(saveList(list, false, changed), SaveStatus::Saved);
    EXPECT_FALSE(changed);  // the list was not modified
    EXPECT_EQ(list.root.label, "field");
    EXPECT_EQ(loadCodeList(dir / "new" / "lists" / "field.clt").list.root.label, "field");

    // A directory that cannot be made: the list stays as it was, modified.
    std::ofstream(dir / "file") << "x";
    CodeList other = newCodeList();
    other.name = "x";
    other.directory = (dir / "file" / "sub").string();
    other.root.children.push_back(codeNode("C"));
    other.modified = true;
    // The failed save changes nothing: the list is still modified and the root is still NO_NAME.
    EXPECT_EQ(saveList(other, false, changed), SaveStatus::Failed);
    EXPECT_TRUE(other.modified);
    EXPECT_EQ(other.root.label, "NO_NAME");
    EXPECT_FALSE(changed);
}

TEST(CodeListModel, NewItemsAndCopies) {
    const CodeListItem item = newItem(0);
    // A new item has no Chartix kind and all three sizes at 1.0, with two attributes whose values
    // are SELECT and 10.
    EXPECT_EQ(item.chartixKind, kNoChartix);
    EXPECT_EQ(item.paperSize, 1.0);
    EXPECT_EQ(item.groundSize, 1.0);
    EXPECT_EQ(item.scaleSize, 1.0);
    ASSERT_EQ(item.attributes.size(), 2u);
    EXPECT_EQ(item.attributes[0].value, "SELECT");
    EXPECT_EQ(item.attributes[1].type, 0);
    EXPECT_EQ(item.attributes[1].value, "10");

    CodeListItem flagged = richList().root.children[0].children[0].item;
    // The compatibility flags are set on the source only.
    flagged.compatibility = kLabelTooLong | kHelpTooLong;
    const CodeListItem copy = copyItem(flagged);
    // copyItem clears the flags and sameContent still finds the two items equal, so the flags are
    // not part of the content it compares.
    EXPECT_EQ(copy.compatibility, 0u);
    EXPECT_TRUE(copy.sameContent(flagged));
    // Attribute children are copied down to the deepest level.
    EXPECT_EQ(copy.attributes[1].children[0].children[0].name, "grandchild");
}

}  // namespace
}  // namespace tagsmith
