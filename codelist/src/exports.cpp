/*
 * Turns a code-list tree into one of three export formats and writes it: brace text, tab-indented
 * text, or a binary selection-list file. The text builders recurse through private helpers that
 * append to one output string. The binary path first flattens the tree into one SelectionList per
 * folder, checks every list for fit and text length, then writes an index followed by the bodies.
 * exportCodeList runs exportGate first and calls writeExportFile only when the gate leaves status
 * Done; every file goes through writeWhole, and text files go through withCrLf first.
 */
#include "exports.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "compatibility.h"
#include "linvale/platform/atomic_file.h"

namespace tagsmith {

namespace {

// A code whose secondText is empty stores its display text instead: firstText "TR" with secondText
// "" gives "TR", while secondText "99" gives "99".
const std::string& storedCode(const CodeListItem& item) {
    return item.secondText.empty() ? item.firstText : item.secondText;
}

// At depth d, both codes (indent plus two spaces) and folder labels with their braces get 2d+4
// spaces. The root's children therefore sit at four spaces inside braceText's two-space root
// braces, and a folder's own children recurse at six.
void braceChildren(const CodeListNode& folder, int depth, std::string& out) {
    const std::string indent(static_cast<std::size_t>(2 * (depth + 1)), ' ');
    for (const CodeListNode& child : folder.children) {
        if (child.item.isCode()) {
            out +=
                indent + "  \"" + child.item.firstText + "\", \"" + storedCode(child.item) + "\"\n";
        } else {
            const std::string inner(static_cast<std::size_t>(2 * (depth + 2)), ' ');
            out += inner + "\"" + child.label + "\"\n" + inner + "{\n";
            braceChildren(child, depth + 1, out);
            out += inner + "}\n";
        }
    }
}

// Codes of `folder` get `codeTabs` tabs, its folders `folderTabs`.
void tabChildren(const CodeListNode& folder, int codeTabs, int folderTabs, std::string& out) {
    for (const CodeListNode& child : folder.children) {
        if (child.item.isCode()) {
            out += std::string(static_cast<std::size_t>(codeTabs), '\t') + child.item.firstText +
                   "<" + child.item.thirdText + ">\n";
        } else {
            out += std::string(static_cast<std::size_t>(folderTabs), '\t') + child.label + "\n";
            // A folder's codes and its sub-folders both sit one tab below its label. From
            // tabText's call (1, 0), a top folder's label gets no tab and its codes one; a nested
            // folder's label gets one and its codes two. The root's own codes also get one tab.
            tabChildren(child, folderTabs + 1, folderTabs + 1, out);
        }
    }
}

// The decimal integer at the start of a text, as the prompt's maximum
// length is read: leading blanks and a sign allowed, anything else ends it.
long leadingInteger(const std::string& text) {
    // strtol yields 0 when no digits are found, so "12mm" gives 12 and "" gives 0.
    return std::strtol(text.c_str(), nullptr, 10);
}

// Only a second attribute of type 0 or 1 with a non-empty text adds a suffix. For example, stored
// code "TR" with text "Height", value "12" and type 1 gives "TR <Height:12N>"; type 0 would end in
// "A".
std::string databaseCode(const CodeListItem& code) {
    std::string db = storedCode(code);
    if (code.attributes.size() > 1) {
        const CodeListAttr& prompt = code.attributes[1];
        if ((prompt.type == 0 || prompt.type == 1) && !prompt.text.empty()) {
            db += " <" + prompt.text + ":" + std::to_string(leadingInteger(prompt.value)) +
                  (prompt.type == 0 ? "A" : "N") + ">";
        }
    }
    return db;
}

// Each folder's list is pushed before recursing, and recursion starts only after all its entries
// are added, so the lists come out in pre-order. A sub-folder entry is shown and linked by the
// child's label, and takes the current folder's secondText as its DB.
void collectLists(const CodeListNode& folder, bool isRoot, std::vector<SelectionList>& lists) {
    SelectionList list;
    list.Keyword = isRoot ? "feature_codes" : folder.item.firstText;
    list.Heading = folder.item.firstText;
    list.Identfr = folder.item.attributes.empty() ? "" : folder.item.attributes[0].value;
    for (const CodeListNode& child : folder.children) {
        SelectionItem entry;
        if (child.item.isCode()) {
            entry.Disp = child.item.firstText;
            entry.DB = databaseCode(child.item);
            entry.Help = child.item.thirdText;
        } else {
            entry.Disp = child.label;
            entry.DB = folder.item.secondText;
            entry.Help = child.item.thirdText;
            entry.Link = child.label;
        }
        list.items.push_back(std::move(entry));
    }
    lists.push_back(std::move(list));
    for (const CodeListNode& child : folder.children) {
        if (!child.item.isCode()) {
            collectLists(child, false, lists);
        }
    }
}

// Writes one length byte, then the text. The byte 0xFF marks an absent text, so this relies on
// holdsTooLongText having limited texts to 254 bytes.
void putCounted(std::string& out, const std::string& text) {
    out += static_cast<char>(static_cast<unsigned char>(text.size()));
    out += text;
}

// Little-endian, low byte first. Only 16 bits are kept: list counts are bounded by kMaxLists in
// writeRaptor, and item counts by the 30-item limit of selectionListFits.
void putU16(std::string& out, std::size_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void putU32(std::string& out, std::size_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

// Writes the item count, then the counted heading and list label, then four counted texts per
// item, with the single byte 0xFF in place of a missing Link. The Keyword is not in the body;
// raptorFile writes it in the index.
std::string body(const SelectionList& list) {
    std::string out;
    putU16(out, list.items.size());
    putCounted(out, list.Heading);
    putCounted(out, list.Identfr);
    for (const SelectionItem& item : list.items) {
        putCounted(out, item.Disp);
        putCounted(out, item.DB);
        putCounted(out, item.Help);
        if (item.Link) {
            putCounted(out, *item.Link);
        } else {
            out += '\xFF';
        }
    }
    return out;
}

// The file's counts are 16-bit and its offsets 32-bit.
constexpr std::size_t kMaxLists = 0xFFFF;
constexpr std::size_t kMaxFileSize = 0xFFFFFFFFu;

ExportResult failed(std::string message) {
    ExportResult result;
    result.status = ExportStatus::Failed;
    result.messages.push_back(std::move(message));
    return result;
}

std::string createFailed(const std::filesystem::path& path) {
    return "Failed to create file \"" + path.string() + "\".";
}

ExportResult writeText(const std::filesystem::path& output, const std::string& text) {
    if (!writeWhole(output, withCrLf(text))) {
        return failed(createFailed(output));
    }
    return {};
}

// The debug listing and the log are written whatever the checks find. Every list is checked even
// after one fails, so the log names each refused list. Any refusal, more than kMaxLists lists, or
// a file too large for 32-bit offsets gives the same message, and the output file is then not
// written.
ExportResult writeRaptor(const CodeList& list, const std::filesystem::path& output) {
    const std::filesystem::path directory(list.directory);
    std::vector<SelectionList> lists = buildSelectionLists(list.root);
    // The debug listing and the log are aids: the export does not depend on them.
    writeWhole(directory / kRaptorDebugName, withCrLf(raptorDebugListing(lists)));
    std::string log;
    bool refused = false;
    for (const SelectionList& selection : lists) {
        if (!selectionListFits(selection)) {
            log += "Warning: Selection list '" + selection.Keyword +
                   "' is too big to display\n         using the default selection list "
                   "options.\n";
            refused = true;
        }
        if (holdsTooLongText(selection)) {
            log += "Error: Selection list '" + selection.Keyword +
                   "' holds a text longer than 254 characters.\n";
            refused = true;
        }
    }
    writeWhole(directory / kRaptorLogName, withCrLf(log));
    if (refused || lists.size() > kMaxLists) {
        return failed(std::string(kRaptorExportFailed));
    }
    const std::string bytes = raptorFile(lists);
    if (bytes.size() > kMaxFileSize || !writeWhole(output, bytes)) {
        return failed(std::string(kRaptorExportFailed));
    }
    return {};
}

}  // namespace

std::string braceText(const CodeListNode& root, std::string_view rootLabel) {
    std::string out = "  " + std::string(rootLabel) + "\n  {\n";
    braceChildren(root, 0, out);
    out += "  }\n";
    return out;
}

std::string braceText(const CodeList& list) {
    return braceText(list.root, list.target == 0 ? std::string_view("DEFAULT")
                                                 : std::string_view(list.root.label));
}

std::string tabText(const CodeListNode& root) {
    std::string out;
    tabChildren(root, 1, 0, out);
    return out;
}

std::vector<SelectionList> buildSelectionLists(const CodeListNode& root) {
    std::vector<SelectionList> lists;
    collectLists(root, true, lists);
    return lists;
}

// Refuses more than 30 items outright, then lays items out in columns of up to six rows and tests
// width and height against fixed limits. Example: 7 items, longest Disp 5, Heading 4 characters,
// no Identfr: columns 2, listWidth 6+60+16+12-1=93, topWidth 8+24+8-1=39, x 79 (93+79+4=176<256);
// height 48+4+10-1=61, y 3 (61+3+4=68<80), so it fits.
bool selectionListFits(const SelectionList& list) {
    const int n = static_cast<int>(list.items.size());
    if (n > 30) {
        return false;
    }
    std::size_t longest = 0;
    for (const SelectionItem& item : list.items) {
        longest = std::max(longest, item.Disp.size());
    }
    const int w = static_cast<int>(std::min<std::size_t>(longest, 99));
    const int rows = std::min(n, 6);
    const int columns = (n + 5) / 6;
    const int numberWidth = columns * (n <= 10 ? 6 : 10);
    const int listWidth = (columns - 1) * 6 + columns * 6 * w + 8 + 8 + numberWidth - 1;
    const int identfr = static_cast<int>(std::min<std::size_t>(list.Identfr.size(), 1000));
    const int heading = static_cast<int>(std::min<std::size_t>(list.Heading.size(), 1000));
    const int labelWidth = std::max(identfr > 0 ? identfr * 4 + 2 : 0, 8);
    const int headingWidth = heading * 6;
    const int topWidth = 8 + headingWidth + labelWidth - 1;
    const int width = std::max(listWidth, topWidth);
    const int x = (252 - width) / 2;
    if (x < 0 || width + x + 4 >= 256) {
        return false;
    }
    const int height = rows * 8 + 2 + 2 + (heading > 0 ? 10 : 0) - 1;
    const int y = (71 - height - 4) / 2;
    return y >= 0 && height + y + 4 < 80;
}

bool holdsTooLongText(const SelectionList& list) {
    const auto tooLong = [](const std::string& text) { return text.size() > kMaxCountedText; };
    if (tooLong(list.Keyword) || tooLong(list.Heading) || tooLong(list.Identfr)) {
        return true;
    }
    return std::any_of(list.items.begin(), list.items.end(), [&](const SelectionItem& item) {
        return tooLong(item.Disp) || tooLong(item.DB) || tooLong(item.Help) ||
               (item.Link && tooLong(*item.Link));
    });
}

std::string raptorDebugListing(const std::vector<SelectionList>& lists) {
    std::string out;
    for (const SelectionList& list : lists) {
        out += "\n---- SubTree ----\nKeyword = [" + list.Keyword + "]\nHeading = [" + list.Heading +
               "]\nIdentfr = [" + list.Identfr + "]\n";
        for (const SelectionItem& item : list.items) {
            out += "\n---- Item ----\nDisp = [" + item.Disp + "]\nDB   = [" + item.DB +
                   "]\nHelp = [" + item.Help + "]\n";
            if (item.Link) {
                out += "Link = [" + *item.Link + "]\n";
            }
        }
    }
    return out;
}

// Each index entry is the counted Keyword plus a 4-byte offset, so the first body starts after
// "SL", the 2-byte count and all the entries. Example: keywords "feature_codes" and "A" give
// 4+18+6=28, so the first body is at 28 and the second at 28 plus the first body's size.
std::string raptorFile(const std::vector<SelectionList>& lists) {
    std::vector<std::string> bodies;
    std::size_t offset = 4;
    for (const SelectionList& list : lists) {
        offset += list.Keyword.size() + 1 + 4;
        bodies.push_back(body(list));
    }
    std::string out = "SL";
    putU16(out, lists.size());
    for (std::size_t i = 0; i < lists.size(); ++i) {
        putCounted(out, lists[i].Keyword);
        putU32(out, offset);
        offset += bodies[i].size();
    }
    for (const std::string& b : bodies) {
        out += b;
    }
    return out;
}

// Every '\n' gets a '\r' in front of it, even one already preceded by '\r'. The reserve allows one
// added byte per 16 input bytes.
std::string withCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

bool writeWhole(const std::filesystem::path& path, std::string_view bytes) {
    linvale::platform::AtomicFile file;
    if (file.open(path) != linvale::platform::AtomicFile::Status::Ok) {
        return false;
    }
    file.write(bytes);
    return file.commit() == linvale::platform::AtomicFile::Status::Ok;
}

// Empty means the root has no children. Otherwise any items flagged by checkCompatibility are kept
// in errors, and one message reports their count. A list that passes keeps status Done with no
// messages, which is what exportCodeList tests.
ExportResult exportGate(CodeList& list) {
    ExportResult result;
    if (list.root.children.empty()) {
        result.status = ExportStatus::Empty;
        result.messages.emplace_back("Code List is empty.");
        return result;
    }
    result.errors = checkCompatibility(list);
    if (!result.errors.empty()) {
        result.status = ExportStatus::CompatibilityErrors;
        result.messages.push_back("Found " + std::to_string(result.errors.size()) +
                                  " item(s) with compatibility error.\nPlease fix error(s) "
                                  "before export");
    }
    return result;
}

// An unknown target fails with the same "Failed to create file" message as a failed write.
ExportResult writeExportFile(const CodeList& list, const std::filesystem::path& output) {
    switch (list.target) {
        case 0:
        case 1:
            return writeText(output, braceText(list));
        case 2:
            return writeRaptor(list, output);
        case 3:
            return writeText(output, tabText(list.root));
        default:
            return failed(createFailed(output));
    }
}

ExportResult exportCodeList(CodeList& list, const std::filesystem::path& output) {
    ExportResult gate = exportGate(list);
    if (gate.status != ExportStatus::Done) {
        return gate;
    }
    return writeExportFile(list, output);
}

}  // namespace tagsmith
