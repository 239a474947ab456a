/*
 * Holds the file-type table and the file-dialog filter lists, and parses and matches filter
 * strings. kFileTypes gives each FileType a name and default pattern at the position of its enum
 * value, which the static_asserts enforce. buildFilter joins a dialog's entries with the current
 * patterns into "text|pattern|...|" form, and splitFilter reads such a string back into pairs.
 * filterEntryName and filterTypeIndex convert between entry text and one-based dialog index.
 * matchesPattern and patternExtension walk a semicolon-separated pattern list through
 * forEachPattern.
 */
#include "linvale/frontend/file_types.h"

namespace linvale::frontend {

namespace {

using T = FileType;

constexpr FileTypeInfo kFileTypes[] = {
    {T::Rc1, "RC1", "*.rc1"},
    {T::VxA, "VXA", "*.vxa"},
    {T::VxB, "VXB", "*.vxb"},
    {T::VxC, "VXC", "*.vxc"},
    {T::Ascii, "ASCII", "*.asc"},
    {T::Dxf, "DXF", "*.dxf"},
    {T::QuarnRaw, "Quarn Raw", "*.raw"},
    {T::Job, "Open Quarn Raw", "*.lvj"},
    {T::All, "All", "*.*"},
    {T::RaptorADatabase, "RaptorA DB", "*.dbm"},
    {T::Sdr2x, "SDR2X", "*.sdr"},
    {T::Sdr33, "SDR33", "*.s33"},
    {T::Tds, "TDS", "*.rw5"},
    {T::Fbk, "FBK", "*.fbk"},
    {T::Trps, "TRPS", "*.sdr"},
    {T::VxGInternalImport, "VXGEMRGNCIMP", "*.00?"},
    {T::VxGInternalJob, "VXGEMRGNCLVJ", "*.001"},
    {T::QuarnRaw2, "Quarn Raw2", "*.qrf"},
    {T::LandSoft, "LandSoft", "*.lds"},
    {T::RaptorBDatabase, "RaptorB DB", "*.dbm"},
    {T::VxHInternalImport, "VXHEMRGNCIMP", "*.00?"},
    {T::VxHInternalJob, "VXHEMRGNCLVJ", "*.001"},
    {T::VxHPreInstalled, "VXH PREINST", "*.qcd"},
    {T::Civilsoft, "Civilsoft", "*.cin"},
    {T::Moss, "Moss", "*.mos"},
};
static_assert(std::size(kFileTypes) == kFileTypeCount);

constexpr bool inEnumOrder() {
    for (std::size_t i = 0; i < std::size(kFileTypes); ++i) {
        if (static_cast<std::size_t>(kFileTypes[i].type) != i) {
            return false;
        }
    }
    return true;
}
// Each entry's type must equal its position, so indexing fileTypes() by a FileType's value yields
// that type's entry.
static_assert(inEnumOrder(), "the table is indexed by FileType");

constexpr FilterEntry kOpenJob[] = {
    {"Linvale Format (Quarn Raw)", T::Job},
    {"Quarn Raw (*.raw)", T::QuarnRaw},
    {"Quarn Raw (*.qrf)", T::QuarnRaw2},
    {"All Files (*.*)", T::All},
};

constexpr FilterEntry kImportJob[] = {
    {"RC-1 All", T::Rc1},
    {"VX-A Format", T::VxA},
    {"VX-B Format", T::VxB},
    {"VX-C Format", T::VxC},
    {"RaptorA Database", T::RaptorADatabase},
    {"RaptorB Database", T::RaptorBDatabase},
    {"VX-H Pre-Installed Software", T::VxHPreInstalled},
    {"ASCII Coordinate", T::Ascii},
    {"Quarn Raw", T::QuarnRaw},
    {"VX-G Internal Data", T::VxGInternalImport},
    {"VX-H Internal Data", T::VxHInternalImport},
};

constexpr FilterEntry kExportJob[] = {
    {"ASCII Coordinate", T::Ascii},
    {"DXF Format", T::Dxf},
    {"Quarn Raw", T::QuarnRaw},
    {"SDR2x Format", T::Sdr2x},
    {"RaptorA Database", T::RaptorADatabase},
    {"RaptorB Database", T::RaptorBDatabase},
    {"VX-H Pre-Installed DB", T::VxHPreInstalled},
    {"TDS Format", T::Tds},
    {"SoftDesk Field Book", T::Fbk},
    {"Civilsoft Format", T::Civilsoft},
    {"TRPS", T::Trps},
    {"Land Soft - Topocomp", T::LandSoft},
    {"MOSS Format", T::Moss},
};

// The instruments: those that send raw data files list the raw pattern.
constexpr FilterEntry kDataRecorderToPc[] = {
    {"RC-1", T::Rc1},      {"VX-A", T::VxA},      {"VX-B", T::VxB},      {"VX-E", T::QuarnRaw},
    {"VX-F", T::QuarnRaw}, {"VX-C", T::VxC},      {"VX-D", T::QuarnRaw}, {"VX-G", T::QuarnRaw},
    {"VX-H", T::QuarnRaw}, {"PX-M", T::QuarnRaw},
};

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view trimBlanks(std::string_view s) {
    // Only spaces and tabs are trimmed, at both ends.
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

// '*' any run of characters, '?' exactly one; letters without regard to
// case. Iterative, with one back-track point: linear in practice, and no
// recursion for a hand-edited pattern of many stars.
bool globMatch(std::string_view name, std::string_view pattern) {
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t starP = std::string_view::npos;
    std::size_t starN = 0;
    while (n < name.size()) {
        // Example: "Site.RAW" against "*.raw". The star records its position, each mismatch
        // retries one character further along the name, and at n 4 ".RAW" matches
        // case-insensitively.
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            // Backtracking lets the last star absorb one more character of the name.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "abc" matches "abc*".
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

template <typename Visit>
void forEachPattern(std::string_view patterns, Visit&& visit) {
    while (true) {
        const std::size_t semicolon = patterns.find(';');
        const std::string_view one = trimBlanks(patterns.substr(0, semicolon));
        // Empty pieces from ";;" or blank-only parts are skipped, and a visit returning true stops
        // the walk.
        if (!one.empty() && visit(one)) {
            return;
        }
        if (semicolon == std::string_view::npos) {
            return;
        }
        patterns.remove_prefix(semicolon + 1);
    }
}

}  // namespace

std::span<const FileTypeInfo> fileTypes() {
    return kFileTypes;
}

FileTypePatterns defaultFileTypePatterns() {
    FileTypePatterns patterns;
    for (const FileTypeInfo& info : kFileTypes) {
        // Each pattern starts as the type's default; callers may replace it before buildFilter.
        patterns[info.type] = std::string(info.defaultPattern);
    }
    return patterns;
}

std::span<const FilterEntry> filterEntries(DialogFilter filter) {
    switch (filter) {
        case DialogFilter::OpenJob:
            return kOpenJob;
        case DialogFilter::ImportJob:
            return kImportJob;
        case DialogFilter::ExportJob:
            return kExportJob;
        case DialogFilter::DataRecorderToPc:
            return kDataRecorderToPc;
    }
    // Reached only for a value outside the listed filters, which gets no entries.
    return {};
}

std::string buildFilter(DialogFilter filter, const FileTypePatterns& patterns) {
    std::string text;
    for (const FilterEntry& entry : filterEntries(filter)) {
        text += entry.text;
        text += '|';
        text += patterns[entry.type];
        text += '|';
    }
    // The extra bar closes the list, as in "ASCII|*.asc||".
    text += '|';
    return text;
}

std::string_view filterEntryName(DialogFilter filter, int typeIndex) {
    const std::span<const FilterEntry> entries = filterEntries(filter);
    // Dialog indices are one-based; 0 or anything past the last entry gives an empty view.
    if (typeIndex < 1 || static_cast<std::size_t>(typeIndex) > entries.size()) {
        return {};
    }
    return entries[static_cast<std::size_t>(typeIndex) - 1].text;
}

int filterTypeIndex(DialogFilter filter, std::string_view text) {
    const std::span<const FilterEntry> entries = filterEntries(filter);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].text == text) {
            return static_cast<int>(i) + 1;
        }
    }
    // 0 means the text matches no entry of this dialog.
    return 0;
}

std::vector<FilterPair> splitFilter(std::string_view filter) {
    std::vector<FilterPair> pairs;
    while (!filter.empty()) {
        const std::size_t textEnd = filter.find('|');
        if (textEnd == 0 || textEnd == std::string_view::npos) {
            break;  // the closing bar, or a text without its pattern
        }
        const std::size_t patternEnd = filter.find('|', textEnd + 1);
        // With no second bar, the length wraps to a huge value and substr takes the rest: "A|*.a"
        // gives the pair {"A", "*.a"}, then the loop ends.
        const std::string_view pattern = filter.substr(textEnd + 1, patternEnd - textEnd - 1);
        pairs.push_back(FilterPair{std::string(filter.substr(0, textEnd)), std::string(pattern)});
        if (patternEnd == std::string_view::npos) {
            break;
        }
        filter.remove_prefix(patternEnd + 1);
    }
    return pairs;
}

bool matchesPattern(std::string_view fileName, std::string_view pattern) {
    bool matched = false;
    forEachPattern(pattern, [&](std::string_view one) {
        matched =
            globMatch(fileName, one) || (one.size() >= 2 && one.substr(one.size() - 2) == ".*" &&
                                         globMatch(fileName, one.substr(0, one.size() - 2)));
        return matched;
    });
    return matched;
}

std::string patternExtension(std::string_view pattern) {
    std::string extension;
    forEachPattern(pattern, [&](std::string_view first) {
        // Only a first pattern of the form "*.ext" with no further wildcard or slash gives an
        // extension: "*.sdr;*.txt" gives ".sdr", while "*.00?" and "*.*" give an empty string.
        if (first.size() > 2 && first.substr(0, 2) == "*." &&
            first.find_first_of("*?/", 2) == std::string_view::npos) {
            extension = std::string(first.substr(1));
        }
        return true;  // only the first pattern counts
    });
    return extension;
}

}  // namespace linvale::frontend
