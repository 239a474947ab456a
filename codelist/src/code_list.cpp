/*
 * Implements the list model declared beside it: item comparison, new and copied items, tree
 * comparison, sorting, the sorted insertion point, the target switch, the opening rules and the
 * pre-order walk over codes. Every tree walk keeps its own stack of pending nodes instead of
 * recursing. sortTree and sortedPosition both order labels with std::string's operator<, so an
 * item placed by sortedPosition stays where a later sortTree would leave it. chooseTarget and
 * applyOpeningRules both end in sortTree whenever the list is or becomes sorted.
 */
#include "code_list.h"

#include <algorithm>
#include <bit>

namespace tagsmith {

namespace {

// Reals compare as stored, bit for bit, so that a NaN read from a file
// equals itself.
bool sameReal(double a, double b) {
    // Comparing bit patterns makes a NaN equal to an identical NaN, but also makes 0.0 and -0.0
    // differ, although == calls them equal.
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

}  // namespace

// The compatibility flags are the one field left out, so an item and its copyItem copy always
// compare equal; each reserved real goes through sameReal, while the integer and text arrays use
// their own ==.
bool CodeListItem::sameContent(const CodeListItem& other) const {
    return type == other.type && firstText == other.firstText && secondText == other.secondText &&
           thirdText == other.thirdText && attributes == other.attributes &&
           chartixKind == other.chartixKind && MapRef == other.MapRef &&
           ignoreCode == other.ignoreCode && Layer == other.Layer && SizeType == other.SizeType &&
           sameReal(paperSize, other.paperSize) && sameReal(groundSize, other.groundSize) &&
           sameReal(scaleSize, other.scaleSize) && LineType == other.LineType &&
           PlineType == other.PlineType && Smooth == other.Smooth &&
           reservedIntegers == other.reservedIntegers &&
           sameReal(reservedReals[0], other.reservedReals[0]) &&
           sameReal(reservedReals[1], other.reservedReals[1]) &&
           sameReal(reservedReals[2], other.reservedReals[2]) &&
           sameReal(reservedReals[3], other.reservedReals[3]) &&
           reservedTexts == other.reservedTexts;
}

// The attribute order carries meaning: index 0 holds the folder's selection-list label and index 1
// the code's input prompt.
CodeListItem newItem(std::int32_t type) {
    CodeListItem item;
    item.type = type;
    CodeListAttr listLabel;
    listLabel.value = "SELECT";
    CodeListAttr prompt;
    prompt.type = 0;
    prompt.value = "10";
    item.attributes = {listLabel, prompt};
    return item;
}

CodeListItem copyItem(const CodeListItem& item) {
    CodeListItem copy = item;
    // Clearing the flags means a pasted or duplicated item shows no stale check result until the
    // next checkCompatibility.
    copy.compatibility = 0;
    return copy;
}

CodeList newCodeList() {
    return CodeList{};
}

bool sameTree(const CodeListNode& a, const CodeListNode& b) {
    // Iterative, so that a deep tree never exhausts the stack.
    std::vector<std::pair<const CodeListNode*, const CodeListNode*>> pending{{&a, &b}};
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        // The child counts are compared before any child is pushed, so y->children[i] below is
        // always in range.
        if (x->label != y->label || !x->item.sameContent(y->item) ||
            x->children.size() != y->children.size()) {
            return false;
        }
        for (std::size_t i = 0; i < x->children.size(); ++i) {
            pending.emplace_back(&x->children[i], &y->children[i]);
        }
    }
    return true;
}

void sortTree(CodeListNode& root) {
    // std::string compares its bytes as unsigned char, a prefix first.
    std::vector<CodeListNode*> pending{&root};
    while (!pending.empty()) {
        CodeListNode* node = pending.back();
        pending.pop_back();
        // stable_sort keeps equal labels in their existing order, which is what sortedPosition
        // relies on when it places a new label after its equals.
        std::stable_sort(
            node->children.begin(), node->children.end(),
            [](const CodeListNode& a, const CodeListNode& b) { return a.label < b.label; });
        for (CodeListNode& child : node->children) {
            pending.push_back(&child);
        }
    }
}

// upper_bound returns the first sibling whose label is greater. For siblings "A", "B", "B", "C"
// and label "B", the result is 3, after both "B"s.
std::size_t sortedPosition(const std::vector<CodeListNode>& siblings, std::string_view label) {
    const auto at = std::upper_bound(
        siblings.begin(), siblings.end(), label,
        [](std::string_view value, const CodeListNode& node) { return value < node.label; });
    return static_cast<std::size_t>(at - siblings.begin());
}

void chooseTarget(CodeList& list, std::int32_t target) {
    // Only an actual change of target marks the list modified; the target-0 sort below runs even
    // when the target is unchanged, and it does not set modified.
    if (list.target != target) {
        list.modified = true;
    }
    list.target = target;
    if (target == 0) {
        list.sorted = 1;
        sortTree(list.root);
    }
}

void applyOpeningRules(CodeList& list) {
    if (list.target == 0) {
        list.sorted = 1;
    }
    // Any non-zero sorted value counts as sorted, not just 1.
    if (list.sorted != 0) {
        sortTree(list.root);
    }
}

std::vector<const CodeListItem*> codesInOrder(const CodeListNode& root) {
    std::vector<const CodeListItem*> codes;
    std::vector<const CodeListNode*> pending{&root};
    while (!pending.empty()) {
        const CodeListNode* node = pending.back();
        pending.pop_back();
        if (node->item.isCode()) {
            codes.push_back(&node->item);
        }
        // Children are pushed last-first so that the first child is popped next. For a root with
        // codes A and B, B is pushed, then A, and A is reported first. The pointers stay valid
        // only while the tree is left unchanged.
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
            pending.push_back(&*child);
        }
    }
    return codes;
}

}  // namespace tagsmith
