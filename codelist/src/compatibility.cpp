/*
 * Measures every node against the limits of its list's target and stores the result as flags in
 * item.compatibility. compatibilityReasons later reads those stored flags, so its text reflects
 * the last check. The numbers in that text come from the target at the time it is built.
 */
#include "compatibility.h"

namespace tagsmith {

namespace {

// The limits of a list's target; a target without a row has none.
Target limitsOf(const CodeList& list) {
    if (list.target < 0 || list.target >= kTargetCount) {
        // An out-of-range target, such as -1 or 4, gets an all-zero row. Zero means no limit, so
        // nothing is ever flagged.
        return Target{"", "", 0, 0, 0, 0};
    }
    return kTargets[static_cast<std::size_t>(list.target)];
}

int nameLimit(const Target& limits, const CodeListNode& node) {
    return node.item.isCode() ? limits.maxCodeLabel : limits.maxFolderLabel;
}

bool longer(const std::string& text, int limit) {
    // Lengths are counted in bytes. With limit 12, a 13-byte label is too long, while limit 0
    // never flags anything.
    return limit > 0 && text.size() > static_cast<std::size_t>(limit);
}

}  // namespace

std::vector<CodeListNode*> checkCompatibility(CodeList& list) {
    const Target limits = limitsOf(list);
    std::vector<CodeListNode*> flagged;
    // Pre-order without recursion: a pathological tree cannot exhaust the stack.
    std::vector<CodeListNode*> pending{&list.root};
    while (!pending.empty()) {
        CodeListNode* node = pending.back();
        pending.pop_back();
        std::uint32_t flags = 0;
        // The root of a VX-D/E/F list is exported as "DEFAULT": its label is
        // never shown on the instrument.
        const bool nameChecked = !(node == &list.root && list.target == 0);
        if (nameChecked && longer(node->label, nameLimit(limits, *node))) {
            flags |= kLabelTooLong;
        }
        if (longer(node->item.thirdText, limits.maxHelp)) {
            flags |= kHelpTooLong;
        }
        if (limits.maxChildren > 0 &&
            node->children.size() > static_cast<std::size_t>(limits.maxChildren)) {
            flags |= kTooManyChildren;
        }
        // Assigning rather than OR-ing clears any flags left from an earlier check.
        node->item.compatibility = flags;
        if (flags != 0) {
            flagged.push_back(node);
        }
        // Pushing in reverse yields pre-order, so the flagged nodes come back in tree order.
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
            pending.push_back(&*child);
        }
    }
    return flagged;
}

std::string compatibilityReasons(const CodeList& list, const CodeListNode& node) {
    const Target limits = limitsOf(list);
    const std::uint32_t flags = node.item.compatibility;
    std::string text;
    if ((flags & kLabelTooLong) != 0) {
        // For a code under target 2, this adds "16 < NameLen\r\n".
        text += std::to_string(nameLimit(limits, node)) + " < NameLen\r\n";
    }
    if ((flags & kTooManyChildren) != 0) {
        text += std::to_string(limits.maxChildren) + " < SubItems\r\n";
    }
    if ((flags & kHelpTooLong) != 0) {
        text += std::to_string(limits.maxHelp) + " < HelpLen\r\n";
    }
    return text;
}

std::string recheckMessage(std::size_t errorCount) {
    if (errorCount == 0) {
        return "No compatibility errors found.";
    }
    return "Found " + std::to_string(errorCount) + " item(s) with compatibility error.";
}

}  // namespace tagsmith
