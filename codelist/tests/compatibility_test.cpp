// The compatibility check against each target's limits, its order and the
// reasons shown for a flagged item.
#include <gtest/gtest.h>

#include "compatibility.h"

namespace tagsmith {
namespace {

// Builds a code node of item type 0. The label is copied into the node before it is moved into
// firstText, so the node label and firstText agree; help text goes in thirdText.
CodeListNode code(std::string label, std::string help = "") {
    CodeListNode n{label, newItem(0), {}};
    n.item.firstText = std::move(label);
    n.item.thirdText = std::move(help);
    return n;
}

// Builds a folder node of item type 1 with the given children moved in and no help text.
CodeListNode folder(std::string label, std::vector<CodeListNode> children = {}) {
    CodeListNode n{label, newItem(1), std::move(children)};
    n.item.firstText = std::move(label);
    return n;
}

// Labels run C0, C1 and so on, so siblings never clash. Even at 300 codes the longest label, C299,
// has four characters, which keeps every child under every label limit, so only the node under
// test can be flagged.
std::vector<CodeListNode> codes(int count) {
    std::vector<CodeListNode> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(code("C" + std::to_string(i)));
    }
    return out;
}

TEST(Compatibility, EachTargetFlagsWhatBreaksItsLimits) {
    struct Case {
        const char* what;
        std::int32_t target;
        CodeListNode node;  // the only child of the root
        std::uint32_t flags;
    };
    // 43 characters is one past the 42 that target 2 accepts, as the cases at 42 and 43 show;
    // targets 0 and 1 ignore help length.
    const std::string help43(43, 'h');
    // Limits read off this table: target 0 allows 12-character labels, target 1 allows 16 and 10
    // children per folder, target 2 allows 16, 24 children and 42 help characters, and target 3
    // has none.
    const Case cases[] = {
        {"code label at the limit", 0, code(std::string(12, 'A')), 0},
        {"code label past the limit", 0, code(std::string(13, 'A')), kLabelTooLong},
        {"folder label past the limit", 0, folder(std::string(13, 'F')), kLabelTooLong},
        {"VX-H code label at the limit", 1, code(std::string(16, 'A')), 0},
        {"VX-H folder label past the limit", 1, folder(std::string(17, 'F')), kLabelTooLong},
        {"no help limit for VX-D/E/F", 0, code("A", help43), 0},
        {"no help limit for VX-H", 1, code("A", help43), 0},
        {"RaptorA/B help at the limit", 2, code("A", std::string(42, 'h')), 0},
        {"RaptorA/B help past the limit", 2, code("A", help43), kHelpTooLong},
        {"RaptorA/B folder description", 2,
         [&] {
             // A folder's own thirdText counts against the help limit too, not only a code's.
             CodeListNode f = folder("F");
             f.item.thirdText = help43;
             return f;
         }(),
         kHelpTooLong},
        {"VX-H folder of 10", 1, folder("F", codes(10)), 0},
        {"VX-H folder of 11", 1, folder("F", codes(11)), kTooManyChildren},
        {"RaptorA/B folder of 25", 2, folder("F", codes(25)), kTooManyChildren},
        {"every flag at once", 2,
         [&] {
             // A 17-character label is past 16 for target 2, and 25 children are past 24, so all
             // three bits are set together.
             CodeListNode f = folder(std::string(17, 'F'), codes(25));
             f.item.thirdText = help43;
             return f;
         }(),
         kLabelTooLong | kTooManyChildren | kHelpTooLong},
        {"Orbis has no limits", 3,
         [&] {
             CodeListNode f = folder(std::string(300, 'F'), codes(300));
             f.item.thirdText = std::string(300, 'h');
             return f;
         }(),
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The root is labelled "R" so that its own name, which targets 1 and 2 measure, never adds
        // a flagged node.
        CodeList list;
        list.target = c.target;
        list.root.label = "R";
        list.root.children = {c.node};
        // The returned pointers refer into this list, so the expected pointer is taken from
        // list.root after the call, not from the case.
        const auto flagged = checkCompatibility(list);
        CodeListNode& node = list.root.children[0];
        EXPECT_EQ(node.item.compatibility, c.flags);
        // A node with several bits set still appears once in the result.
        EXPECT_EQ(flagged,
                  c.flags == 0 ? std::vector<CodeListNode*>{} : std::vector<CodeListNode*>{&node});
    }
}

// The 21-character root label trips the limit only on targets 1 and 2. Target 0 skips the root
// name, and target 3 checks nothing.
TEST(Compatibility, TheRootNameCountsOnlyWhereTheInstrumentShowsIt) {
    CodeList list;
    list.root.label = "A_VERY_LONG_LIST_NAME";
    list.root.children = {code("X")};
    for (std::int32_t target : {0, 1, 2, 3}) {
        SCOPED_TRACE(target);
        list.target = target;
        const auto flagged = checkCompatibility(list);
        const bool expected = target == 1 || target == 2;
        EXPECT_EQ(flagged.size(), expected ? 1u : 0u);
        EXPECT_EQ(list.root.item.compatibility, expected ? kLabelTooLong : 0u);
    }
}

// On target 1, G holds 11 codes, one past the 10 allowed, and three labels exceed 16 characters.
TEST(Compatibility, FlagsComeInPreOrderAndAreSetAnewEachTime) {
    CodeList list;
    list.target = 1;
    list.root.label = "R";
    list.root.children = {
        folder("FOLDER_LABEL_TOO_LONG", {code("CODE_LABEL_TOO_LONG_1"), folder("G", codes(11))}),
        code("CODE_LABEL_TOO_LONG_2")};
    // Flags come in pre-order: a folder before its children, and all of a folder's subtree before
    // its next sibling.
    auto flagged = checkCompatibility(list);
    std::vector<std::string> labels;
    for (const CodeListNode* node : flagged) {
        labels.push_back(node->label);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"FOLDER_LABEL_TOO_LONG", "CODE_LABEL_TOO_LONG_1",
                                                "G", "CODE_LABEL_TOO_LONG_2"}));

    // Mended items lose their flags on the next check.
    list.root.children[0].label = "F";
    // Shrinking G to 10 children brings it to the limit exactly, so its kTooManyChildren bit must
    // clear.
    list.root.children[0].children[1].children.resize(10);
    flagged = checkCompatibility(list);
    EXPECT_EQ(list.root.children[0].item.compatibility, 0u);
    EXPECT_EQ(list.root.children[0].children[1].item.compatibility, 0u);
    // Only the two long code labels remain, so each check recomputes every flag rather than adding
    // to old ones.
    EXPECT_EQ(flagged.size(), 2u);
}

// Each set bit gives one line of the form "<limit> < <field>" ending in "\r\n", in the order
// NameLen, SubItems, HelpLen. The limit shown is the one of the list's current target.
TEST(Compatibility, ReasonsNameTheLimitThatAppliesToTheItem) {
    CodeList list;
    list.target = 2;
    list.root.label = "R";
    CodeListNode f = folder(std::string(17, 'F'), codes(25));
    f.item.thirdText = std::string(43, 'h');
    list.root.children = {f, code(std::string(17, 'C'), std::string(43, 'h'))};
    checkCompatibility(list);
    EXPECT_EQ(compatibilityReasons(list, list.root.children[0]),
              "16 < NameLen\r\n24 < SubItems\r\n42 < HelpLen\r\n");
    // A code cannot have too many children, so it gets no SubItems line, even with the same long
    // label and help.
    EXPECT_EQ(compatibilityReasons(list, list.root.children[1]),
              "16 < NameLen\r\n42 < HelpLen\r\n");
    list.target = 0;
    list.root.children = {folder("F", codes(257))};
    checkCompatibility(list);
    // Target 0 allows 256 children, so 257 is one past. The folder label "F" and its empty help
    // add no lines.
    EXPECT_EQ(compatibilityReasons(list, list.root.children[0]), "256 < SubItems\r\n");
    // An unflagged item, here the root, yields the empty string.
    EXPECT_EQ(compatibilityReasons(list, list.root), "");
}

TEST(Compatibility, RecheckMessage) {
    EXPECT_EQ(recheckMessage(0), "No compatibility errors found.");
    // Any non-zero count uses the same "item(s)" wording; only zero has its own text.
    EXPECT_EQ(recheckMessage(1), "Found 1 item(s) with compatibility error.");
    EXPECT_EQ(recheckMessage(12), "Found 12 item(s) with compatibility error.");
}

}  // namespace
}  // namespace tagsmith
