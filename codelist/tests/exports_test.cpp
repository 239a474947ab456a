// The exports byte for byte: the brace text, the tab-indented text, the
// RaptorA/B selection lists with their debug listing, log and file, and the
// Export command's gate.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "exports.h"
#include "linvale/test/scratch.h"

namespace tagsmith {
namespace {

// Builds a code node: newItem(0) gives the code kind, the display text becomes both the label and
// firstText, the stored code goes to secondText and the help to thirdText. The label is copied
// from display in the braces before display is moved into firstText, so this order keeps the label
// filled.
CodeListNode code(std::string display, std::string stored = "", std::string help = "") {
    CodeListNode n{display, newItem(0), {}};
    n.item.firstText = std::move(display);
    n.item.secondText = std::move(stored);
    n.item.thirdText = std::move(help);
    return n;
}

// Builds a folder node of kind 1 whose heading is both its label and its firstText. The children
// are moved in unchanged.
CodeListNode folder(std::string heading, std::vector<CodeListNode> children = {}) {
    CodeListNode n{heading, newItem(1), std::move(children)};
    n.item.firstText = std::move(heading);
    return n;
}

// Reads the whole file in binary mode so CR LF pairs and raw bytes compare exactly. A file that
// cannot be opened yields an empty string.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The list of the examples: a folder A holding the code X stored as Y.
CodeList exampleList(std::int32_t target) {
    // The target decides the export form in the cases below: 0 writes the brace text under
    // DEFAULT, 1 writes it under the list name SITE, 2 writes the RaptorA/B selection file and 3
    // writes the tab text.
    CodeList list;
    list.name = "SITE";
    list.root.label = "SITE";
    list.target = target;
    list.root.children = {folder("A", {code("X", "Y", "help of X")})};
    return list;
}

// Each level of the brace text indents two more spaces. Folders appear as a quoted heading with a
// braced block, and codes appear as a quoted display and stored pair.
TEST(BraceText, FoldersInBracesAndCodesAsQuotedPairs) {
    EXPECT_EQ(braceText(exampleList(0)),
              "  DEFAULT\n  {\n    \"A\"\n    {\n      \"X\", \"Y\"\n    }\n  }\n");
    EXPECT_EQ(braceText(exampleList(1)),
              "  SITE\n  {\n    \"A\"\n    {\n      \"X\", \"Y\"\n    }\n  }\n");

    // A code under the root, an empty stored code, nested folders.
    CodeList list = exampleList(0);
    // R1 has no stored code, so its display code is written twice. The folder C inside B indents
    // two spaces deeper than B.
    list.root.children = {code("R1"), folder("B", {folder("C", {code("Z", "ZZ")})})};
    EXPECT_EQ(braceText(list),
              "  DEFAULT\n  {\n    \"R1\", \"R1\"\n"
              "    \"B\"\n    {\n"
              "      \"C\"\n      {\n        \"Z\", \"ZZ\"\n      }\n"
              "    }\n  }\n");
}

// tabText writes nothing for the root. A folder sits at its depth below the root minus one in
// tabs, and a code one tab deeper. Each code carries its help in angle brackets, and the stored
// code is not written.
TEST(TabText, RootLeftOutCodesOneTabDeeperThanTheirFolder) {
    EXPECT_EQ(tabText(exampleList(3).root), "A\n\tX<help of X>\n");
    CodeList list = exampleList(3);
    list.root.children = {code("R1", "S", "h"),
                          folder("B", {code("Y", "", ""), folder("C", {code("Z", "", "z")})})};
    // R1 sits under the root, so it gets one tab. B gets none, Y and C get one, and Z inside C
    // gets two. Y's empty help still writes "<>".
    EXPECT_EQ(tabText(list.root), "\tR1<h>\nB\n\tY<>\n\tC\n\t\tZ<z>\n");
}

TEST(Exports, TextFilesGetCrLfLineEnds) {
    linvale::test::TempDir dir;
    struct Case {
        std::int32_t target;
        std::string expected;
    };
    const Case cases[] = {
        {0, "  DEFAULT\r\n  {\r\n    \"A\"\r\n    {\r\n      \"X\", \"Y\"\r\n    }\r\n  }\r\n"},
        {1, "  SITE\r\n  {\r\n    \"A\"\r\n    {\r\n      \"X\", \"Y\"\r\n    }\r\n  }\r\n"},
        {3, "A\r\n\tX<help of X>\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        CodeList list = exampleList(c.target);
        // Points the list at the scratch folder, which is where a RaptorA/B export writes its side
        // files.
        list.directory = dir.path().string();
        // Each target writes its own file, out0, out1 or out3, so no case reads another's bytes.
        const auto out = dir / ("out" + std::to_string(c.target));
        const ExportResult result = exportCodeList(list, out);
        EXPECT_EQ(result.status, ExportStatus::Done);
        EXPECT_TRUE(result.messages.empty());
        EXPECT_EQ(readFile(out), c.expected);
    }
}

// The gate first checks for an empty list, then runs the compatibility check, and only then tries
// to create the file. Each refusal gives its own status and message.
TEST(Exports, TheGateRefusesAnEmptyListAndCompatibilityErrors) {
    linvale::test::TempDir dir;
    const auto out = dir / "out.txt";

    CodeList empty;
    ExportResult result = exportCodeList(empty, out);
    EXPECT_EQ(result.status, ExportStatus::Empty);
    EXPECT_EQ(result.messages, std::vector<std::string>{"Code List is empty."});

    CodeList list = exampleList(1);
    // Target 1 allows 16 characters, so the 17-character code and the 18-character folder are both
    // flagged. errors points at the nodes in tree order, which puts the code first.
    list.root.children.push_back(code("ABCDEFGHIJKLMNOPQ"));
    list.root.children.push_back(folder("ABCDEFGHIJKLMNOPQR"));
    result = exportCodeList(list, out);
    EXPECT_EQ(result.status, ExportStatus::CompatibilityErrors);
    EXPECT_EQ(result.messages,
              std::vector<std::string>{"Found 2 item(s) with compatibility error.\nPlease fix "
                                       "error(s) before export"});
    ASSERT_EQ(result.errors.size(), 2u);
    EXPECT_EQ(result.errors[0]->label, "ABCDEFGHIJKLMNOPQ");
    // A refusal by the check leaves no output file behind.
    EXPECT_FALSE(std::filesystem::exists(out));

    // A file that cannot be created names its path; nothing is left behind.
    const auto missing = dir / "no-such-folder" / "out.txt";
    // The list itself is valid, so only the missing parent folder makes the export fail.
    CodeList valid = exampleList(0);
    result = exportCodeList(valid, missing);
    EXPECT_EQ(result.status, ExportStatus::Failed);
    EXPECT_EQ(result.messages,
              std::vector<std::string>{"Failed to create file \"" + missing.string() + "\"."});
}

// A RaptorA/B list of two folders: the root (a code and a folder) and the
// folder F (a code with a numeric prompt).
CodeList raptorList() {
    // The root's firstText becomes the heading of the first selection list. The code's
    // attributes[1] holds its prompt. F's secondText is its code prefix, its thirdText is the
    // description, and attributes[0].value is its list label.
    CodeList list;
    list.name = "RAP";
    list.target = 2;
    list.root.label = "RAP";
    list.root.item.firstText = "ROOT";
    CodeListNode prompted = code("X");
    prompted.item.attributes[1].type = 1;
    prompted.item.attributes[1].text = "Depth";
    prompted.item.attributes[1].value = "5";
    CodeListNode f = folder("F", {prompted});
    f.item.secondText = "P";
    f.item.thirdText = "d";
    f.item.attributes[0].value = "FL";
    list.root.children = {code("C1", "S1", "h1"), f};
    return list;
}

TEST(RaptorExport, SelectionListsInPreOrderWithPromptSuffixAndLinks) {
    CodeList list = raptorList();
    list.root.children.push_back(folder("G", {folder("H")}));
    list.root.children[1].children.push_back(folder("I"));
    const auto lists = buildSelectionLists(list.root);
    std::vector<std::string> keywords;
    for (const SelectionList& l : lists) {
        keywords.push_back(l.Keyword);
    }
    EXPECT_EQ(keywords, (std::vector<std::string>{"feature_codes", "F", "I", "G", "H"}));

    const SelectionList& root = lists[0];
    EXPECT_EQ(root.Heading, "ROOT");
    EXPECT_EQ(root.Identfr, "SELECT");
    ASSERT_EQ(root.items.size(), 3u);
    EXPECT_EQ(root.items[0].DB, "S1");
    EXPECT_FALSE(root.items[0].Link.has_value()) << "a code has no link";
    // A folder entry: its label, the holding folder's prefix, its description.
    EXPECT_EQ(root.items[1].Disp, "F");
    EXPECT_EQ(root.items[1].DB, "");
    EXPECT_EQ(root.items[1].Help, "d");
    EXPECT_EQ(root.items[1].Link, "F");
    EXPECT_EQ(lists[1].items[1].DB, "P") << "the code prefix of F";

    struct Prompt {
        std::int32_t type;
        const char* text;
        const char* value;
        const char* db;
    };
    // A type 1 prompt ends in N and a type 0 prompt in A. Text that is empty or of type 2 gives no
    // suffix. A value that is not a number, such as "x", is written as 0.
    for (const Prompt& p :
         {Prompt{1, "Depth", "5", "X <Depth:5N>"}, Prompt{0, "Note", "10", "X <Note:10A>"},
          Prompt{0, "", "5", "X"}, Prompt{2, "Depth", "5", "X"},
          Prompt{1, "Depth", "x", "X <Depth:0N>"}}) {
        SCOPED_TRACE(p.db);
        CodeListNode c = code("X");
        c.item.attributes[1].type = p.type;
        c.item.attributes[1].text = p.text;
        c.item.attributes[1].value = p.value;
        // A fresh folder holds only c, so the first list's first entry is c.
        CodeListNode holder{"R", newItem(1), {c}};
        EXPECT_EQ(buildSelectionLists(holder)[0].items[0].DB, p.db);
    }
    // With no attributes on the code or its folder, DB is just the display code and Identfr is
    // empty.
    CodeListNode bare = code("X");
    bare.item.attributes.clear();
    CodeListNode noAttributes{"R", newItem(1), {bare}};
    noAttributes.item.attributes.clear();
    const auto plain = buildSelectionLists(noAttributes);
    EXPECT_EQ(plain[0].items[0].DB, "X");
    EXPECT_EQ(plain[0].Identfr, "");
}

TEST(RaptorExport, FileDebugListingAndLogByteForByte) {
    linvale::test::TempDir dir;
    CodeList list = raptorList();
    list.directory = dir.path().string();
    const auto out = dir / "RAP.cod";
    const ExportResult result = exportCodeList(list, out);
    ASSERT_EQ(result.status, ExportStatus::Done);

    // Each text is written as one length byte followed by its characters, so a text can hold at
    // most 255 bytes this way.
    const auto counted = [](std::string text) {
        return std::string(1, static_cast<char>(text.size())) + text;
    };
    // The header is "SL" and a two-byte little-endian list count of 2. Next comes a directory of
    // each keyword with the four-byte offset of its body. The first body starts at 4 + (1+13+4) +
    // (1+1+4) = 28.
    std::string expected = std::string("SL\x02\x00", 4);
    expected += counted("feature_codes") + std::string("\x1C\x00\x00\x00", 4);  // body at 28
    expected += counted("F") + std::string("\x3B\x00\x00\x00", 4);              // body at 59
    // A body starts with its two-byte entry count, its heading and its Identfr. Each entry is
    // Disp, DB and Help, then 0xFF for a code or the counted keyword of the folder it links to. So
    // F's body starts at 28 + 2+5+7 + 10 + 7 = 59.
    expected += std::string("\x02\x00", 2) + counted("ROOT") + counted("SELECT");
    expected += counted("C1") + counted("S1") + counted("h1") + "\xFF";
    expected += counted("F") + counted("") + counted("d") + counted("F");
    expected += std::string("\x01\x00", 2) + counted("F") + counted("FL");
    expected += counted("X") + counted("X <Depth:5N>") + counted("") + "\xFF";
    EXPECT_EQ(readFile(out), expected);

    // The debug listing has the same lists and entries in readable CR LF lines. A Link line
    // appears only for entries that lead to a folder.
    EXPECT_EQ(readFile(dir / "raptoradbg.txt"),
              "\r\n---- SubTree ----\r\nKeyword = [feature_codes]\r\nHeading = [ROOT]\r\n"
              "Identfr = [SELECT]\r\n"
              "\r\n---- Item ----\r\nDisp = [C1]\r\nDB   = [S1]\r\nHelp = [h1]\r\n"
              "\r\n---- Item ----\r\nDisp = [F]\r\nDB   = []\r\nHelp = [d]\r\nLink = [F]\r\n"
              "\r\n---- SubTree ----\r\nKeyword = [F]\r\nHeading = [F]\r\nIdentfr = [FL]\r\n"
              "\r\n---- Item ----\r\nDisp = [X]\r\nDB   = [X <Depth:5N>]\r\nHelp = []\r\n");
    // A successful export leaves the log empty.
    EXPECT_EQ(readFile(dir / "raptora.log"), "");
}

// Fills a list with count entries whose Disp is dispLength copies of 'D'. The heading doubles as
// the keyword.
SelectionList listOf(int count, std::size_t dispLength, std::string heading = "A") {
    SelectionList list;
    list.Keyword = heading;
    list.Heading = heading;
    list.Identfr = "SELECT";
    for (int i = 0; i < count; ++i) {
        list.items.push_back({std::string(dispLength, 'D'), "db", "", std::nullopt});
    }
    return list;
}

// Thirty entries of 5 characters fit, but one more entry or one more character does not. Ten
// entries leave room for 18 characters, eleven do not. A heading fits up to 36 characters.
TEST(RaptorExport, FitCheck) {
    EXPECT_TRUE(selectionListFits(listOf(30, 5)));
    EXPECT_FALSE(selectionListFits(listOf(30, 6)));
    EXPECT_FALSE(selectionListFits(listOf(31, 1)));
    EXPECT_TRUE(selectionListFits(listOf(0, 0)));
    EXPECT_TRUE(selectionListFits(listOf(10, 16)));
    // Ten entries are numbered narrower than eleven.
    EXPECT_TRUE(selectionListFits(listOf(10, 18)));
    EXPECT_FALSE(selectionListFits(listOf(11, 18)));
    // A long heading widens the top line past the screen.
    EXPECT_TRUE(selectionListFits(listOf(1, 1, std::string(36, 'H'))));
    EXPECT_FALSE(selectionListFits(listOf(1, 1, std::string(37, 'H'))));
}

// writeExportFile is called directly, so the gate's checks are not run. A refused file must leave
// the existing user file unchanged.
TEST(RaptorExport, AListThatDoesNotFitRefusesTheFileAndIsNamedInTheLog) {
    linvale::test::TempDir dir;
    const auto out = dir / "OUT.cod";
    {
        std::ofstream existing(out, std::ios::binary);
        existing << "the user's file";
    }
    struct Case {
        const char* what;
        int codes;
        std::size_t length;
        bool fits;
    };
    for (const Case& c :
         {Case{"30 codes of 5 characters", 30, 5, true},
          Case{"30 codes, one of 6 characters", 30, 6, false}, Case{"31 codes", 31, 1, false}}) {
        SCOPED_TRACE(c.what);
        CodeList list;
        list.target = 2;
        list.directory = dir.path().string();
        list.root.children = {folder("BIGLIST")};
        for (int i = 0; i < c.codes; ++i) {
            std::string display = std::to_string(i);
            // Every display except the eighth is capped at 5 characters and padded with '_', so
            // "12" becomes "12___". Only the code at position 7 takes the full length, so in the
            // 6-character case a single entry is too wide.
            display.resize(i == 7 ? c.length : std::min<std::size_t>(c.length, 5), '_');
            list.root.children[0].children.push_back(code(display));
        }
        const ExportResult result = writeExportFile(list, out);
        if (c.fits) {
            EXPECT_EQ(result.status, ExportStatus::Done);
            EXPECT_EQ(readFile(out).substr(0, 2), "SL");
            EXPECT_EQ(readFile(dir / "raptora.log"), "");
            // After a fitting export, the user's file is restored so the next case again has a
            // file to keep.
            std::filesystem::remove(out);
            std::ofstream(out, std::ios::binary) << "the user's file";
            continue;
        }
        EXPECT_EQ(result.status, ExportStatus::Failed);
        EXPECT_EQ(result.messages,
                  std::vector<std::string>{"Error: Exporting RaptorA/B Code List."});
        // The warning names the folder's heading. The second log line is indented under the first.
        EXPECT_EQ(readFile(dir / "raptora.log"),
                  "Warning: Selection list 'BIGLIST' is too big to display\r\n"
                  "         using the default selection list options.\r\n");
        EXPECT_EQ(readFile(out), "the user's file");
        EXPECT_NE(readFile(dir / "raptoradbg.txt").find("Keyword = [BIGLIST]"), std::string::npos)
            << "the debug listing is written all the same";
    }
}

// The length byte allows at most 254 characters: 254 is written as 0xFE followed by the text,
// while 255 and 300 are refused.
TEST(RaptorExport, ATextTooLongForItsLengthByteRefusesTheExport) {
    linvale::test::TempDir dir;
    const auto out = dir / "OUT.cod";
    for (const std::size_t length : {std::size_t{254}, std::size_t{255}, std::size_t{300}}) {
        SCOPED_TRACE(length);
        CodeList list = raptorList();
        list.directory = dir.path().string();
        // The stored code has no length limit of its own.
        list.root.children[1].children[0].item.secondText = std::string(length, 's');
        // With the prompt text cleared, the DB entry is exactly the stored code, with no suffix to
        // lengthen it.
        list.root.children[1].children[0].item.attributes[1].text.clear();
        const ExportResult result = exportCodeList(list, out);
        if (length == 254) {
            ASSERT_EQ(result.status, ExportStatus::Done);
            EXPECT_NE(readFile(out).find(std::string(1, '\xFE') + std::string(254, 's')),
                      std::string::npos);
            std::filesystem::remove(out);
            continue;
        }
        EXPECT_EQ(result.status, ExportStatus::Failed);
        EXPECT_EQ(result.messages,
                  std::vector<std::string>{"Error: Exporting RaptorA/B Code List."});
        EXPECT_EQ(readFile(dir / "raptora.log"),
                  "Error: Selection list 'F' holds a text longer than 254 characters.\r\n");
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

}  // namespace
}  // namespace tagsmith
