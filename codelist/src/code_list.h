// The code list model: a tree of folders and codes for one family of
// instruments, with the target table that decides the export format and
// the limits of the compatibility check.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tagsmith {

// The name of a list (and the label of its root) until it is first saved.
inline constexpr std::string_view kNoName = "NO_NAME";

// The file version this library writes; older versions share its layout.
inline constexpr std::int32_t kFileVersion = 100;

// One row of the target table. A limit of 0 means no limit.
struct Target {
    std::string_view name;
    std::string_view extension;  // of exported files; empty for none
    int maxChildren;
    int maxFolderLabel;
    int maxCodeLabel;
    int maxHelp;
};

inline constexpr int kTargetCount = 4;
inline constexpr std::array<Target, kTargetCount> kTargets{{
    {"VX-D/E/F", "", 256, 12, 12, 0},
    {"VX-H Pre-Installed", "vxh", 10, 16, 16, 0},
    {"RaptorA/B", "cod", 24, 16, 16, 42},
    {"Orbis", "orb", 0, 0, 0, 0},
}};

// Bits of the compatibility flags of an item (never stored).
enum CompatibilityFlag : std::uint32_t {
    kLabelTooLong = 1,
    kTooManyChildren = 2,
    kHelpTooLong = 4,
};

// An attribute of an item. Entry 0 is a folder's selection-list label
// (`value`), entry 1 a code's input prompt (`type` 0 alpha / 1 numeric
// softkey, `text` the prompt, `value` the maximum input length in digits).
// The name, the extra text and the children are kept but have no use.
struct CodeListAttr {
    std::int32_t type = 0;
    std::string name;
    std::string text;
    std::string extra;
    std::string value;
    std::vector<CodeListAttr> children;

    bool operator==(const CodeListAttr&) const = default;
};

// The Chartix kind of an item.
enum ChartixKind : std::int32_t { kNoChartix = -1, kSymbol = 0, kLine = 1 };

// One code (type 0) or folder (any other type).
struct CodeListItem {
    std::int32_t type = 0;
    // Code: display code, stored code (empty: the display code), one-line
    // help. Folder: heading, code prefix, description.
    std::string firstText;
    std::string secondText;
    std::string thirdText;
    std::vector<CodeListAttr> attributes;
    std::uint32_t compatibility = 0;  // filled by the compatibility check, never stored
    std::int32_t chartixKind = kNoChartix;
    std::string MapRef;
    std::int32_t ignoreCode = 0;
    std::string Layer;
    std::int32_t SizeType = 0;  // 0 paper units, 1 ground units, 2 scale factor
    double paperSize = 1.0;
    double groundSize = 1.0;
    double scaleSize = 1.0;
    std::int32_t LineType = 0;   // 0 simple, 1 custom
    std::int32_t PlineType = 0;  // 0 2D, 1 3D
    std::int32_t Smooth = 0;
    std::array<std::int32_t, 4> reservedIntegers{};
    std::array<double, 4> reservedReals{};
    std::array<std::string, 4> reservedTexts{};

    bool isCode() const { return type == 0; }
    // Every field but the compatibility flags, which a copy does not take;
    // reals compare bit for bit, as stored.
    bool sameContent(const CodeListItem& other) const;
};

// A new item: the list label "SELECT" and an alpha input prompt of at most
// 10 characters, no Chartix kind, every size 1.0.
CodeListItem newItem(std::int32_t type);

// A copy of an item for a paste or a duplicate: every field, the reserved
// ones and the attributes with their children, without the compatibility
// flags.
CodeListItem copyItem(const CodeListItem& item);

// A node of the tree: the label shown in the tree, the item and its children
// in display order. Among the children of one folder no two labels are equal
// (compared byte for byte).
struct CodeListNode {
    std::string label;
    CodeListItem item;
    std::vector<CodeListNode> children;
};

// One list: its name, the directory it is kept in, the sorted flag, the
// target and the tree under its root folder.
struct CodeList {
    std::string name{kNoName};
    std::string directory;
    std::int32_t sorted = 1;
    std::int32_t target = 0;
    CodeListNode root{std::string(kNoName), newItem(1), {}};
    bool modified = false;
};

// A new list as the window starts with: "NO_NAME", target 0, sorted.
CodeList newCodeList();

// True when two trees hold the same labels, items (compatibility flags
// aside) and children in the same order.
bool sameTree(const CodeListNode& a, const CodeListNode& b);

// Orders the children of every folder by label: the labels' bytes compared
// as unsigned values, a label before the longer ones it begins; equal labels
// keep their order. The same order places a single item (sortedPosition).
void sortTree(CodeListNode& root);
// Where an item labelled `label` goes among sorted `siblings`: after every
// sibling whose label is not greater.
std::size_t sortedPosition(const std::vector<CodeListNode>& siblings, std::string_view label);

// Choosing a target: target 0 always has sorted set and the whole tree
// sorted at once; the other targets keep the user's sorted flag.
void chooseTarget(CodeList& list, std::int32_t target);
// The last step of opening a list: a target-0 list is sorted, and a sorted
// list has every folder sorted.
void applyOpeningRules(CodeList& list);

// The codes (items of type 0) of a tree in pre-order, the root first.
std::vector<const CodeListItem*> codesInOrder(const CodeListNode& root);

}  // namespace tagsmith
