// The rules of the code list model: the order of sorted folders and the
// target's hold on it.
#include <gtest/gtest.h>

#include "code_list.h"

namespace tagsmith {
namespace {

// Builds a folder node whose firstText marks which of several equal labels it is.
CodeListNode node(std::string label, std::string firstText = "") {
    CodeListNode n{std::move(label), newItem(1), {}};
    n.item.firstText = std::move(firstText);
    return n;
}

// Gives each child's label, with "/firstText" appended when that text is set, so equal labels can
// be told apart after sorting.
std::vector<std::string> labels(const CodeListNode& parent) {
    std::vector<std::string> out;
    for (const CodeListNode& child : parent.children) {
        out.push_back(child.label +
                      (child.item.firstText.empty() ? "" : "/" + child.item.firstText));
    }
    return out;
}

TEST(CodeListModel, SortingComparesBytesUnsignedPrefixFirstAndKeepsEqualLabelsInOrder) {
    CodeListNode root = node("R");
    for (const char* label : {"b", "\xC3\xA9", "B", "ab", "a", "a", "A1", "~"}) {
        // Only the first child, "b", is marked "first".
        root.children.push_back(node(label, root.children.empty() ? "first" : ""));
    }
    // children[5] is the second "a", so stability shows as "a" staying before "a/second".
    root.children[5].item.firstText = "second";
    CodeListNode& nested = root.children[0];
    nested.children = {node("z"), node("y")};
    // Sorting compares unsigned bytes, so "A1" < "B" < "a" < "ab" and "~" (0x7E) comes before
    // 0xC3. The sort recurses into b's children.
    sortTree(root);
    EXPECT_EQ(labels(root), (std::vector<std::string>{"A1", "B", "a", "a/second", "ab", "b/first",
                                                      "~", "\xC3\xA9"}));
    EXPECT_EQ(labels(root.children[5]), (std::vector<std::string>{"y", "z"}));

    // The insertion point for "a" falls after the labels equal to it (A1, B, a, a gives 4). The
    // empty label goes first, and 0xFF goes after all eight.
    EXPECT_EQ(sortedPosition(root.children, "a"), 4u);
    EXPECT_EQ(sortedPosition(root.children, ""), 0u);
    EXPECT_EQ(sortedPosition(root.children, "\xFF"), 8u);
}

TEST(CodeListModel, TargetZeroIsAlwaysSorted) {
    CodeList list;
    list.target = 2;
    list.sorted = 0;
    list.root.children = {node("b"), node("a")};
    // Opening a target 2 list leaves an unsorted list as it is.
    applyOpeningRules(list);
    EXPECT_EQ(labels(list.root), (std::vector<std::string>{"b", "a"}));

    // Moving to target 1 marks the list modified but neither sorts it nor sets sorted.
    chooseTarget(list, 1);
    EXPECT_EQ(list.sorted, 0);
    EXPECT_EQ(labels(list.root), (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(list.modified);

    // Target 0 forces sorted to 1 and sorts at once, and opening a target 0 list does the same.
    chooseTarget(list, 0);
    EXPECT_EQ(list.sorted, 1);
    EXPECT_EQ(labels(list.root), (std::vector<std::string>{"a", "b"}));

    CodeList opened;
    opened.target = 0;
    opened.sorted = 0;
    opened.root.children = {node("d"), node("c")};
    applyOpeningRules(opened);
    EXPECT_EQ(opened.sorted, 1);
    EXPECT_EQ(labels(opened.root), (std::vector<std::string>{"c", "d"}));
}

}  // namespace
}  // namespace tagsmith
