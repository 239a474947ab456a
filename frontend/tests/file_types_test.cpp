/*
 * Checks the file-type filters shown by the dialogs, written as "text|pattern|...||". The tests
 * build each filter from the default patterns and map an entry's text to its type index from 1 and
 * back. They also check that stored patterns reach every filter that lists them, and split filter
 * strings into text and pattern pairs. Finally they test case-blind wildcard matching and the
 * extension that a pattern gives a name lacking one.
 */
#include "linvale/frontend/file_types.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace linvale::frontend {
namespace {

// The filters as the dialogs list them with the default patterns, written
// out by hand from the program's filter definitions.
struct ExpectedFilter {
    // The dialog whose filter is checked.
    DialogFilter filter;
    // The full filter string expected for that dialog.
    std::string_view text;
};
constexpr ExpectedFilter kDefaultFilters[] = {
    {DialogFilter::OpenJob,
     "Linvale Format (Quarn Raw)|*.lvj|Quarn Raw (*.raw)|*.raw|Quarn Raw (*.qrf)|*.qrf|"
     "All Files (*.*)|*.*||"},
    {DialogFilter::ImportJob,
     "RC-1 All|*.rc1|VX-A Format|*.vxa|VX-B Format|*.vxb|VX-C Format|*.vxc|"
     "RaptorA Database|*.dbm|RaptorB Database|*.dbm|VX-H Pre-Installed Software|*.qcd|"
     "ASCII Coordinate|*.asc|Quarn Raw|*.raw|VX-G Internal Data|*.00?|"
     "VX-H Internal Data|*.00?||"},
    {DialogFilter::ExportJob,
     "ASCII Coordinate|*.asc|DXF Format|*.dxf|Quarn Raw|*.raw|SDR2x Format|*.sdr|"
     "RaptorA Database|*.dbm|RaptorB Database|*.dbm|VX-H Pre-Installed DB|*.qcd|"
     "TDS Format|*.rw5|SoftDesk Field Book|*.fbk|Civilsoft Format|*.cin|TRPS|*.sdr|"
     "Land Soft - Topocomp|*.lds|MOSS Format|*.mos||"},
    {DialogFilter::DataRecorderToPc,
     "RC-1|*.rc1|VX-A|*.vxa|VX-B|*.vxb|VX-E|*.raw|VX-F|*.raw|VX-C|*.vxc|VX-D|*.raw|"
     "VX-G|*.raw|VX-H|*.raw|PX-M|*.raw||"},
};

// The display texts of a filter string, in order (every other field).
std::vector<std::string> textsOf(std::string_view filter) {
    // Fields alternate between text and pattern, starting with text. The loop stops at a bar that
    // directly follows the previous one. For "A|*.a||" it keeps "A", skips "*.a" and stops at the
    // bar right after it.
    std::vector<std::string> texts;
    bool isText = true;
    std::size_t start = 0;
    for (std::size_t bar = filter.find('|'); bar != std::string_view::npos && bar > start;
         bar = filter.find('|', start)) {
        if (isText) {
            texts.emplace_back(filter.substr(start, bar - start));
        }
        isText = !isText;
        start = bar + 1;
    }
    return texts;
}

TEST(DialogFilters, TextsWithTheDefaultPatterns) {
    for (const ExpectedFilter& expected : kDefaultFilters) {
        // The built string must match exactly, including the closing "||".
        EXPECT_EQ(buildFilter(expected.filter, defaultFileTypePatterns()), expected.text);
    }
}

// The type index the dialogs report is the entry's position from 1, both ways.
TEST(DialogFilters, TypeIndexOfEveryEntry) {
    for (const ExpectedFilter& expected : kDefaultFilters) {
        const std::vector<std::string> texts = textsOf(expected.text);
        ASSERT_FALSE(texts.empty());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // The index counts from 1: the first entry is 1.
            const int index = static_cast<int>(i) + 1;
            SCOPED_TRACE(texts[i]);
            EXPECT_EQ(filterTypeIndex(expected.filter, texts[i]), index);
            EXPECT_EQ(filterEntryName(expected.filter, index), texts[i]);
        }
        const int past = static_cast<int>(texts.size()) + 1;
        // 0, one past the last entry and -1 all give an empty name.
        EXPECT_EQ(filterEntryName(expected.filter, 0), "");
        EXPECT_EQ(filterEntryName(expected.filter, past), "");
        EXPECT_EQ(filterEntryName(expected.filter, -1), "");
    }
    // An export-only text is not in the import filter, and the text match is case-sensitive, so
    // both give 0.
    EXPECT_EQ(filterTypeIndex(DialogFilter::ImportJob, "DXF Format"), 0) << "an export format";
    EXPECT_EQ(filterTypeIndex(DialogFilter::ImportJob, "vx-c format"), 0) << "exact texts";
    EXPECT_EQ(filterTypeIndex(DialogFilter::ExportJob, ""), 0);
}

TEST(DialogFilters, StoredPatternsReachEveryFilterThatListsThem) {
    FileTypePatterns patterns = defaultFileTypePatterns();
    // Stored patterns replace the defaults for VX-C and Quarn Raw only.
    patterns[FileType::VxC] = "*.VXC;*.vxd";
    patterns[FileType::QuarnRaw] = "*.txt";
    const std::vector<FilterPair> import =
        splitFilter(buildFilter(DialogFilter::ImportJob, patterns));
    // The import filter keeps its 11 entries. Entry 3 is VX-C and entry 8 is Quarn Raw, and both
    // now carry the stored patterns.
    ASSERT_EQ(import.size(), 11u);
    EXPECT_EQ(import[3].text, "VX-C Format");
    EXPECT_EQ(import[3].pattern, "*.VXC;*.vxd");
    EXPECT_EQ(import[8].pattern, "*.txt");
    const std::vector<FilterPair> recorders =
        splitFilter(buildFilter(DialogFilter::DataRecorderToPc, patterns));
    ASSERT_EQ(recorders.size(), 10u);
    for (const FilterPair& pair : recorders) {
        SCOPED_TRACE(pair.text);
        const bool vxc = pair.text == "VX-C";
        // RC-1, VX-A and VX-B keep their own patterns. Every other recorder entry must follow the
        // Quarn Raw pattern.
        const bool ownPattern = pair.text == "RC-1" || pair.text == "VX-A" || pair.text == "VX-B";
        if (vxc) {
            EXPECT_EQ(pair.pattern, "*.VXC;*.vxd");
        } else if (!ownPattern) {
            EXPECT_EQ(pair.pattern, "*.txt");
        }
    }
}

TEST(DialogFilters, SplitFilterReadsPairsUpToTheClosingBar) {
    struct Case {
        std::string_view filter;
        std::vector<std::pair<std::string, std::string>> pairs;
    };
    // Reading stops at the first empty text. Pairs after "||" are ignored, a text with no pattern
    // is dropped, and spaces inside a text are kept.
    const Case cases[] = {
        {"A|*.a|B|*.b||", {{"A", "*.a"}, {"B", "*.b"}}},
        {"A|*.a|", {{"A", "*.a"}}},
        {"A|*.a", {{"A", "*.a"}}},
        {"A|*.a||B|*.b|", {{"A", "*.a"}}},
        {"Linvale |*.lvj|", {{"Linvale ", "*.lvj"}}},
        {"||", {}},
        {"", {}},
        {"No pattern", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        std::vector<std::pair<std::string, std::string>> got;
        for (const FilterPair& pair : splitFilter(c.filter)) {
            got.emplace_back(pair.text, pair.pattern);
        }
        EXPECT_EQ(got, c.pairs);
    }
}

TEST(FilePatterns, MatchWithoutRegardToCase) {
    struct Case {
        std::string_view name;
        std::string_view pattern;
        bool matches;
    };
    // ? matches exactly one character and * any run, including none. "*.*" also matches names
    // without a dot and the empty name. A list is split on ';' with spaces trimmed and empty
    // entries skipped. An empty pattern matches nothing. The long case fails only at its last
    // character.
    const Case cases[] = {
        {"survey.raw", "*.RAW", true},
        {"SURVEY.RAW", "*.raw", true},
        {"Survey.Raw", "*.rAw", true},
        {"survey.raw", "*.qrf", false},
        {"survey.rawx", "*.raw", false},
        {"raw", "*.raw", false},
        {"survey.raw.bak", "*.raw", false},
        {"a.b.raw", "*.raw", true},
        {"job.lvj", "*.*", true},
        {"README", "*.*", true},
        {".profile", "*.*", true},
        {"field.001", "*.00?", true},
        {"FIELD.009", "*.00?", true},
        {"field.00", "*.00?", false},
        {"field.0012", "*.00?", false},
        {"field.010", "*.00?", false},
        {"topo.qrf", "*.raw;*.qrf", true},
        {"topo.QRF", " *.raw ; *.qrf ", true},
        {"topo.txt", "*.raw;*.qrf", false},
        {"topo.raw", ";;*.raw;", true},
        {"job", "job.*", true},
        {"job.old", "job.*", true},
        {"jobs", "job.*", false},
        {"abcabc.x", "a*c*c.?", true},
        {"abcab.x", "a*c*c.?", false},
        {"anything", "*", true},
        {"anything", "", false},
        {"", "*.*", true},
        {std::string_view("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab"), "*a*a*a*a*a*a*a*a*c",
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchesPattern(c.name, c.pattern), c.matches)
            << '"' << c.name << "\" against \"" << c.pattern << '"';
    }
}

TEST(FilePatterns, ExtensionGivenToANameWithoutOne) {
    struct Case {
        std::string_view pattern;
        std::string_view extension;
    };
    // The extension comes from the first non-empty entry of the form "*.ext", with its case kept.
    // Wildcards, an empty extension, a name without "*." and a slash all give no extension.
    const Case cases[] = {
        {"*.lvj", ".lvj"},   {"*.LVJ", ".LVJ"},  {"*.lvj;*.raw", ".lvj"},
        {" *.qrf ", ".qrf"}, {"*.*", ""},        {"*.00?", ""},
        {"*.", ""},          {"lvj", ""},        {"", ""},
        {"*.a/b", ""},       {";*.raw", ".raw"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(patternExtension(c.pattern), c.extension) << '"' << c.pattern << '"';
    }
}

}  // namespace
}  // namespace linvale::frontend
