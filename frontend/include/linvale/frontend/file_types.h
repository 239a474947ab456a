// The file types of the program's file dialogs: the 25 file-name patterns
// kept in section "Ext", the four dialog filters built from them, the type
// index each dialog reports (the position of its entry, from 1), and how a
// pattern picks files from a folder listing.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace linvale::frontend {

// In the order of section "Ext".
enum class FileType {
    Rc1,
    VxA,
    VxB,
    VxC,
    Ascii,
    Dxf,
    QuarnRaw,
    Job,  // "Open Quarn Raw": the job file, "*.lvj"
    All,
    RaptorADatabase,
    Sdr2x,
    Sdr33,
    Tds,
    Fbk,
    Trps,
    VxGInternalImport,
    VxGInternalJob,
    QuarnRaw2,
    LandSoft,
    RaptorBDatabase,
    VxHInternalImport,
    VxHInternalJob,
    VxHPreInstalled,
    Civilsoft,
    Moss,
};
inline constexpr std::size_t kFileTypeCount = 25;

struct FileTypeInfo {
    FileType type;
    std::string_view valueName;       // under "Ext": "RC1", "Open Quarn Raw", ...
    std::string_view defaultPattern;  // "*.rc1", "*.lvj", ...
};
// Every file type, in the order of section "Ext".
std::span<const FileTypeInfo> fileTypes();

// The pattern of each file type, as the program read it from "Ext". The
// program never writes these values back.
struct FileTypePatterns {
    std::array<std::string, kFileTypeCount> patterns;

    const std::string& operator[](FileType type) const {
        return patterns[static_cast<std::size_t>(type)];
    }
    std::string& operator[](FileType type) { return patterns[static_cast<std::size_t>(type)]; }
};
FileTypePatterns defaultFileTypePatterns();

// The four filters the dialogs list.
enum class DialogFilter { OpenJob, ImportJob, ExportJob, DataRecorderToPc };

struct FilterEntry {
    std::string_view text;  // what the dialog shows: "VX-C Format", "RC-1", ...
    FileType type;          // whose pattern the entry lists
};
// The entries of a filter in the dialog's order; entry i is type index i + 1.
std::span<const FilterEntry> filterEntries(DialogFilter filter);

// The filter in the form "text|pattern|text|pattern||": each entry's text and
// pattern followed by a bar, one more bar at the end.
std::string buildFilter(DialogFilter filter, const FileTypePatterns& patterns);

// The display text of the entry at a type index (from 1); empty outside the
// filter.
std::string_view filterEntryName(DialogFilter filter, int typeIndex);
// The type index (from 1) of the entry with this display text (exact
// comparison); 0 when the filter has none.
int filterTypeIndex(DialogFilter filter, std::string_view text);

// The text and pattern pairs of a filter string as buildFilter makes it.
struct FilterPair {
    std::string text;
    std::string pattern;
};
std::vector<FilterPair> splitFilter(std::string_view filter);

// Whether a file name (no folder) matches a pattern such as "*.raw",
// "*.00?" or "*.raw;*.qrf" (several, separated by ';'). Letters compare
// without regard to case, as on the file systems the patterns come from:
// "*.RAW" lists "survey.raw". A pattern ending in ".*" also matches the name
// without a dot ("*.*" lists every file).
bool matchesPattern(std::string_view fileName, std::string_view pattern);

// The extension a pattern gives a file name that has none: ".lvj" for
// "*.lvj" (the first of several); empty when the pattern names no single
// extension ("*.*", "*.00?").
std::string patternExtension(std::string_view pattern);

}  // namespace linvale::frontend
