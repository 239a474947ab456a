// The compatibility check: every item of a list measured against the limits
// of the list's target (label length, number of children, help length)
// before an export, which is refused while any item breaks them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "code_list.h"

namespace tagsmith {

// The compatibility check on the list's target: every item's flags set anew
// (kLabelTooLong, kTooManyChildren, kHelpTooLong), the flagged nodes returned
// in check order (pre-order from the root).
std::vector<CodeListNode*> checkCompatibility(CodeList& list);
// The reasons panel text of a flagged item: one line per flag, CR LF ended,
// "%d < NameLen\r\n", "%d < SubItems\r\n", "%d < HelpLen\r\n" in that order.
std::string compatibilityReasons(const CodeList& list, const CodeListNode& node);
// "Found %d item(s) with compatibility error." / "No compatibility errors found."
std::string recheckMessage(std::size_t errorCount);

}  // namespace tagsmith
