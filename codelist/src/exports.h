// The exports of a code list to its target instrument: the brace text of
// VX-D/E/F and VX-H Pre-Installed, the tab-indented text of Orbis and the
// binary selection-list file of RaptorA/B, and the Export command's steps
// that need no window (the gate and the writing of the file). Text files
// have CR LF line ends; every file is written whole or not at all.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "code_list.h"

namespace tagsmith {

// The brace text: the root as `rootLabel` ("DEFAULT" for VX-D/E/F, the list
// name for VX-H), each folder a quoted label with its children in braces,
// each code a line of its display and stored code.
std::string braceText(const CodeListNode& root, std::string_view rootLabel);
// The brace text of a list's target: "DEFAULT" for target 0, else the
// root's label.
std::string braceText(const CodeList& list);
// The tab-indented text of Orbis: the root not written, each folder's label
// indented by its depth, each code "display<help>" one tab deeper.
std::string tabText(const CodeListNode& root);

// One entry of a RaptorA/B selection list: a code (no Link) or a sub-folder
// (Link = its label).
struct SelectionItem {
    std::string Disp;
    std::string DB;
    std::string Help;
    std::optional<std::string> Link;
};

// One selection list of the RaptorA/B file: one for each folder.
struct SelectionList {
    std::string Keyword;  // "feature_codes" for the root, else the folder's heading
    std::string Heading;
    std::string Identfr;  // the folder's list label
    std::vector<SelectionItem> items;
};

// The lists of a tree, in pre-order of the folders.
std::vector<SelectionList> buildSelectionLists(const CodeListNode& root);
// Whether a list shows on the instrument's screen.
bool selectionListFits(const SelectionList& list);
// The longest text a counted text of the file holds: its length byte 0xFF
// marks a missing text.
inline constexpr std::size_t kMaxCountedText = 254;
bool holdsTooLongText(const SelectionList& list);
// The debug listing "raptoradbg.txt" (with "\n" line ends).
std::string raptorDebugListing(const std::vector<SelectionList>& lists);
// The bytes of the RaptorA/B file ("SL", the index, the bodies). The lists
// must have passed holdsTooLongText.
std::string raptorFile(const std::vector<SelectionList>& lists);

inline constexpr std::string_view kRaptorDebugName = "raptoradbg.txt";
inline constexpr std::string_view kRaptorLogName = "raptora.log";
inline constexpr std::string_view kRaptorExportFailed = "Error: Exporting RaptorA/B Code List.";

// "\n" line ends as CR LF.
std::string withCrLf(std::string_view text);
// Writes `bytes` to `path` through a temporary file renamed over it.
bool writeWhole(const std::filesystem::path& path, std::string_view bytes);

// What the Export command came to.
enum class ExportStatus {
    Done,                 // the file is written (or, from exportGate, the export may go on)
    Empty,                // "Code List is empty."
    CompatibilityErrors,  // the compatibility check flagged items
    Failed,               // the file could not be written, or a RaptorA/B list was refused
};

struct ExportResult {
    ExportStatus status = ExportStatus::Done;
    // The messages to show, in order (empty for Done).
    std::vector<std::string> messages;
    // With CompatibilityErrors: the flagged items in check order.
    std::vector<CodeListNode*> errors;
};

// Steps 1 and 2 of the Export command: a list that holds only its root,
// then the compatibility check on the list's target.
ExportResult exportGate(CodeList& list);
// The file part of step 3 for the list's target: targets 0 and 1 the brace
// text, 2 the RaptorA/B file (with its debug listing and log in the list's
// directory), 3 the tab-indented text, to exactly `output`.
ExportResult writeExportFile(const CodeList& list, const std::filesystem::path& output);
// Both: the gate, then the file when the gate passed.
ExportResult exportCodeList(CodeList& list, const std::filesystem::path& output);

}  // namespace tagsmith
