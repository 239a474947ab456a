// The code list file (".clt"): a little-endian byte stream of numbers
// (32-bit signed), reals (IEEE doubles) and texts (a length prefix of one,
// three or seven bytes, then the characters), holding the signature, the
// version, the sorted flag, the target and the tree in pre-order.
//
// The reader trusts nothing in the file: a file that ends early, a length
// past its end, a count or depth that cannot be, a tree without a root or
// with a second one, attributes nested too deep or a target without a row
// refuse the whole file, so a caller never gets a part of a tree (which a
// later save would write over the user's file).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "code_list.h"

namespace tagsmith {

inline constexpr std::string_view kSignature = "Tagsmith";
// Attribute children nested below this many levels refuse the file.
inline constexpr int kMaxAttributeLevels = 64;
// A tree deeper than this refuses the file: no instrument shows such a list,
// and freeing a tree that deep would exhaust the stack.
inline constexpr int kMaxTreeDepth = 256;

enum class LoadStatus {
    Ok,
    CannotOpen,   // "Failed to load code list."
    Malformed,    // "Failed to load code list."
    NotCodeList,  // "The file \"%s\" is not a CodeList file."
    TooNew,       // "CodeList file version %d is not supported by the app (version %d)."
};

struct LoadResult {
    LoadStatus status = LoadStatus::Malformed;
    std::int32_t version = 0;  // as stored; set from TooNew on
    // With Ok: the sorted flag (0/1), the target (0..3) and the tree; the
    // name and directory are the caller's to set.
    CodeList list;
};

// The list held by the bytes of a file. Bytes after the end of the tree are
// ignored.
LoadResult parseCodeList(std::string_view bytes);
// The list in a file; CannotOpen when it cannot be opened or read.
LoadResult loadCodeList(const std::filesystem::path& path);

// The message the user sees for a refused file (empty for Ok).
std::string loadMessage(const LoadResult& result, const std::filesystem::path& path);

inline constexpr std::string_view kLoadFailed = "Failed to load code list.";
inline constexpr std::string_view kSaveFailed = "Failed to save code list.";

// The bytes of a list's file: version 100, the sorted flag, the target and
// the tree, every text in its shortest length form.
std::string serializeCodeList(const CodeList& list);

// Writes a list's file without ever leaving it half-written: a temporary
// file beside it replaces it only when every byte is written. False when
// the file cannot be created or written; an existing file is then as it was.
bool saveCodeList(const CodeList& list, const std::filesystem::path& path);

// Opening a list into the one being edited: `path` is read first, and only a
// list that reads whole replaces `current` (named after the file's base
// name, in the file's folder, clean, with the opening rules applied); any
// refusal leaves `current` as it was.
LoadResult openList(CodeList& current, const std::filesystem::path& path);

enum class SaveStatus {
    Saved,
    Empty,   // "Code List is empty.": the tree holds only its root
    Failed,  // "Failed to save code list.": the list stays modified
};
inline constexpr std::string_view kListEmpty = "Code List is empty.";

// Save (and, with `saveAs`, Save As once the caller has set the new name):
// a list that holds only its root is refused unless `saveAs`; a root still
// labelled "NO_NAME" takes the list name unless `saveAs` (and keeps its
// label when the save fails); the directory is
// made when missing and the file written whole or not at all. On success
// `changed` is set when the list was modified, and the list becomes clean.
SaveStatus saveList(CodeList& list, bool saveAs, bool& changed);

// The file of list `name` in `directory`: "<name>.clt".
std::filesystem::path listPath(std::string_view directory, std::string_view name);

}  // namespace tagsmith
