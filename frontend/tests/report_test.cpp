/*
 * Checks the printed report in three layers. recordLines and headingText turn one survey record
 * into styled, fixed-width text lines, and pageHeader builds the line above each page.
 * ReportLayout pulls records through a RecordReader callback, drops deleted records and records
 * that give no lines, and adds a heading or an empty comment line where the record type changes.
 * It then splits the body height into numbered pages. PrintSetup, loaded from and saved to a
 * settings store, and PageSetupForm hold the fonts and margins for printing. The pagination tests
 * fix every line height so each y position can be traced by hand, and a read counter in the
 * in-memory job bounds the layout work.
 */
#include "linvale/frontend/report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "linvale/platform/settings_store.h"
#include "linvale/test/records.h"
#include "linvale/test/scratch.h"

namespace linvale::frontend {
namespace {

using S = ReportStyle;
using L = LineStart;

// A record with every field set: observations, coordinates, names, texts.
SurveyRecord full(int sc, int status = LV_STATUS_ACTIVE) {
    // Starts from the helper's blank record of the given type and status, then sets every text and
    // number, so each column of every line kind has something to print; for example HA 45.302
    // prints as 45.3020 in the four-decimal column of kObservation.
    SurveyRecord r = test::blankRecord(sc, status);
    test::putText(r.PtNum, "P7");
    test::putText(r.BSN, "BS9");
    test::putText(r.Code, "TOPO");
    test::putText(r.Notes, "river bank");
    r.HI = 1.5;
    r.HT = 1.6;
    r.HA = 45.302;
    r.SD = 123.4567;
    r.VA = 89.5959;
    r.Northing = 1000.0;
    r.Easting = 2000.5;
    r.Elev = 10.25;
    // A zero backsight azimuth still prints as 0.0000 in kStation, so zero is an ordinary value
    // and not the unset marker.
    r.Razim = 0.0;
    r.TrueAz = 90.0;
    return r;
}

// ---- Record lines ----------------------------------------------------------

// The expected lines below follow the printf formats of the report:
// observations "%16s  %12.4f  %12.4f  %12.4f  %12.4f" (name, HT, HA, SD, VA),
// coordinates "%16s  %13.4f  %13.4f  %13.4f  %s" (name, pair, Elev, Code),
// the station "%16s  %12.4f  %16s  %12.4f  %12.4f" (name, HI, BSN, Razim, TrueAz).
constexpr const char* kObservation =
    "              P7        1.6000       45.3020      123.4567       89.5959";
// Northing before easting: the order recordLines uses when it is given a coordinate order of 0.
constexpr const char* kCoordinatesNez =
    "              P7      1000.0000      2000.5000        10.2500  TOPO";
// The same point with easting first, as coordinate order 1 prints it.
constexpr const char* kCoordinatesEnz =
    "              P7      2000.5000      1000.0000        10.2500  TOPO";
// BSN is right-aligned in a 16-wide column, like the point name.
constexpr const char* kStation =
    "              P7        1.5000               BS9        0.0000       90.0000";

// One row per record type with the exact lines expected; type codes 14 and -1 give no lines at
// all.
TEST(ReportLines, EveryRecordType) {
    struct Case {
        int sc;
        std::vector<ReportLine> lines;
    };
    // Shot records print the observation from the page edge, then the coordinates from the margin,
    // then an empty margin line that closes the shot's block.
    const std::vector<ReportLine> shot{{S::Text, L::Edge, kObservation},
                                       {S::Text, L::Margin, kCoordinatesNez},
                                       {S::Text, L::Margin, ""}};
    // Coordinate-only types print a single margin line and no observation.
    const std::vector<ReportLine> coordinates{{S::Text, L::Margin, kCoordinatesNez}};
    // Face records carry the observation line only, with no coordinates.
    const std::vector<ReportLine> face{{S::Text, L::Edge, kObservation}};
    const Case cases[] = {
        {LV_SC_CO, {{S::Comment, L::Margin, "*** river bank ***"}}},
        {LV_SC_ST, {{S::Text, L::Edge, kStation}}},
        {LV_SC_SS, shot},
        {LV_SC_CP, shot},
        {LV_SC_SO, shot},
        {LV_SC_RE, coordinates},
        {LV_SC_CC, coordinates},
        {LV_SC_UP, coordinates},
        {LV_SC_MP, coordinates},
        {LV_SC_F1, face},
        {LV_SC_F2, face},
        {LV_SC_INVALID, {{S::Comment, L::Margin, "river bank"}}},
        {LV_SC_MC, coordinates},
        {LV_SC_UC, coordinates},
        {14, {}},
        {-1, {}},
    };
    for (const Case& c : cases) {
        // The trace puts the type code into any failure message, so a mismatch names its row.
        SCOPED_TRACE("SC " + std::to_string(c.sc));
        // Coordinate order 0 selects northing first, so every coordinate line expected here is
        // kCoordinatesNez.
        EXPECT_EQ(recordLines(full(c.sc), 0), c.lines);
        // The status does not change a record's lines (skipping deleted
        // records is the pagination's business).
        EXPECT_EQ(recordLines(full(c.sc, LV_STATUS_INCOMPLETE), 0), c.lines);
    }
}

// Spot checks of single lines: each case gives the record, the coordinate order, which line of the
// result to look at and that line's full text.
TEST(ReportLines, ValuesAndNames) {
    struct Case {
        const char* what;
        SurveyRecord record;
        int coordOrder;
        std::size_t line;
        std::string text;
    };
    std::vector<Case> cases;
    SurveyRecord r = full(LV_SC_SS);
    // An unset HT prints as blanks of the column's width, so the later columns stay where they
    // are.
    r.HT = LV_NO_VALUE;
    cases.push_back({"side shot without HT: twelve blanks", r, 0, 0,
                     "              P7                     45.3020      123.4567       89.5959"});
    // A side shot's second line is its coordinate line; order 1 swaps the first two coordinate
    // columns.
    cases.push_back({"ENZ prints the easting first", full(LV_SC_SS), 1, 1, kCoordinatesEnz});
    cases.push_back({"ENZ on a coordinate record", full(LV_SC_MP), 1, 0, kCoordinatesEnz});
    r = test::blankRecord(LV_SC_MP);
    // A name that fills all 16 characters; the blank record supplies no numbers and no code, so
    // every value column after it is blank.
    test::putText(r.PtNum, "----------------");
    cases.push_back({"unset name, no values, no code", r, 0, 0,
                     "----------------                                               "});
    r = full(LV_SC_CP);
    test::putText(r.PtNum, "ABCDEFGHIJKLMNOP");
    r.Northing = -1234567.89;
    r.Easting = 0.00004;
    r.Elev = 123456789.125;  // wider than its column: printed whole
    // printf widths are minimums, so 123456789.1250 takes 14 characters in a 13-wide column and
    // shifts the code right; 0.00004 rounds to 0.0000 at four decimals.
    cases.push_back({"full-length name, negative and wide values", r, 0, 1,
                     "ABCDEFGHIJKLMNOP  -1234567.8900         0.0000  123456789.1250  TOPO"});
    // A station with no HI, no backsight name and no azimuths keeps only its name; every other
    // column is blank.
    r = test::blankRecord(LV_SC_ST);
    test::putText(r.PtNum, "S1");
    cases.push_back(
        {"station without values or backsight", r, 0, 0,
         "              S1                                                            "});
    r = test::blankRecord(LV_SC_CO);
    // An empty note still gets the star frame, with the two spaces between the stars.
    cases.push_back({"empty comment", r, 0, 0, "***  ***"});
    r = test::blankRecord(LV_SC_INVALID);
    // Notes holding a byte above 127 and a comma reach the invalid record's line unchanged.
    test::putText(r.Notes, "XX,garbage \xE9");
    cases.push_back({"invalid record keeps its bytes", r, 0, 0, "XX,garbage \xE9"});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<ReportLine> lines = recordLines(c.record, c.coordOrder);
        // ASSERT stops the case before indexing past the lines actually returned.
        ASSERT_GT(lines.size(), c.line);
        EXPECT_EQ(lines[c.line].text, c.text);
    }
}

// headingText maps each record type to the heading printed above a run of that type; comments and
// type 14 get empty text.
TEST(ReportLines, HeadingsAndHeader) {
    const std::map<int, std::string> headings{
        {LV_SC_CO, ""},
        {LV_SC_ST, "Station Setup"},
        {LV_SC_SS, "Side Shot"},
        {LV_SC_CP, "Control Point"},
        {LV_SC_SO, "Stakeout Point"},
        {LV_SC_RE, "Resection Coordinates"},
        {LV_SC_CC, "Calculated Coordinates"},
        {LV_SC_UP, "Uploaded Coordinates"},
        {LV_SC_MP, "Manual Input"},
        {LV_SC_F1, "Face 1"},
        {LV_SC_F2, "Face 2"},
        {LV_SC_INVALID, "Invalid Record"},
        {LV_SC_MC, "Manual Control Pt"},
        {LV_SC_UC, "Upload Control Pt"},
        {14, ""},
    };
    for (const auto& [sc, text] : headings) {
        EXPECT_EQ(headingText(sc), text) << "SC " << sc;
    }

    // Only year, month and day are set; tm_mon counts from zero, so 2 prints as month 03, and the
    // date reads month, day, then four-digit year.
    std::tm date{};
    date.tm_year = 2024 - 1900;
    date.tm_mon = 2;
    date.tm_mday = 5;
    // The job path prints in lower case, followed by four spaces, the date, two spaces and the
    // page number.
    EXPECT_EQ(pageHeader("/Home/Survey/TOPO.LVJ", date, 7),
              "Job: /home/survey/topo.lvj    Date: 03/05/2024  Page: 7");
    // Only ASCII letters are lowered: a UTF-8 name stays whole.
    EXPECT_EQ(pageHeader("/data/\xC3\x84RA.lvj", date, 12),
              "Job: /data/\xC3\x84ra.lvj    Date: 03/05/2024  Page: 12");
}

// ---- Pagination ------------------------------------------------------------

// Records in memory, with a count of the reads.
struct Records {
    // The job's records by position: a read at index i copies records[i].
    std::vector<SurveyRecord> records;
    // mutable so the const reader can count every call, failed ones included; the read-count test
    // bounds layout work with it.
    mutable long reads = 0;

    RecordReader reader() const {
        // The lambda captures this, so a Records must outlive every ReportLayout built from its
        // reader.
        return [this](int index, SurveyRecord& record) {
            ++reads;
            // Indexes outside the job report failure instead of reading past the vector.
            if (index < 0 || index >= static_cast<int>(records.size())) {
                return false;
            }
            record = records[static_cast<std::size_t>(index)];
            return true;
        };
    }
    int count() const { return static_cast<int>(records.size()); }
};

// Sets both the point name and the notes, so the name shows in page descriptions for text lines
// and comment lines alike.
SurveyRecord named(int sc, const char* name, int status = LV_STATUS_ACTIVE) {
    SurveyRecord r = full(sc, status);
    test::putText(r.PtNum, name);
    test::putText(r.Notes, name);
    return r;
}

// Heights: header 20, heading 12, comment 11, text 10; a page of 1100
// units with margins of 50 leaves a body of 980.
ReportLayout::Options options(int count, int pageHeight = 1100) {
    // recordCount tells the layout how many positions to read; frame gives the height first, then
    // the width, in the same units as margins and line heights.
    ReportLayout::Options o;
    o.recordCount = count;
    o.frame = {pageHeight, 800};
    o.topMargin = 50;
    o.bottomMargin = 50;
    // In the order header, heading, comment, text, matching the heights listed above.
    o.heights = {20, 12, 11, 10};
    o.jobPath = "/jobs/A.lvj";
    // tm_year counts from 1900 and tm_mon from zero, which is why 124 and 0 appear in the expected
    // page headers as a four-digit year and month 01.
    o.date.tm_year = 124;
    o.date.tm_mon = 0;
    o.date.tm_mday = 2;
    return o;
}

// A page's lines as "y style start text", for comparing whole pages.
std::vector<std::string> describe(const ReportPage& page) {
    std::vector<std::string> out;
    for (const PlacedLine& placed : page.lines) {
        std::string text = placed.line.text;
        if (text.size() > 24) {  // the name and the first value say enough
            text = text.substr(0, 24);
        }
        // styleKey gives the short style name (undr, text and cmnt in these tests), and start
        // shows whether the line begins at the page edge or at the margin.
        out.push_back(std::to_string(placed.y) + " " + std::string(styleKey(placed.line.style)) +
                      (placed.line.start == L::Edge ? " edge " : " margin ") + text);
    }
    return out;
}

// Each heading comes with one empty heading line above and below, 3 × 12 = 36 units: the station's
// heading sits at 12, its line at 36, ending at 46. The side-shot block repeats this: heading at
// 46 + 12 = 58, observation at 46 + 36 = 82, then 10 per line.
TEST(ReportPagination, StationAndThreeSideShots) {
    Records job;
    job.records = {named(LV_SC_ST, "S1"), named(LV_SC_SS, "1"), named(LV_SC_SS, "2"),
                   named(LV_SC_SS, "3")};
    ReportLayout layout(job.reader(), options(job.count()));
    // The header comes out of the page too: 1100 - 120 = 980, and the body starts below the top
    // margin and header at 50 + 20 = 70.
    EXPECT_EQ(layout.bodyHeight(), 1100 - (50 + 50 + 20));
    EXPECT_EQ(layout.bodyTop(), 70);
    const std::optional<ReportPage> page = layout.page(1);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->header, "Job: /jobs/a.lvj    Date: 01/02/2024  Page: 1");
    const std::vector<std::string> expected{
        "12 undr margin Station Setup",             // one empty heading line above
        "36 text edge               S1        ",    // and one below
        "58 undr margin Side Shot",                 // after the station's line
        "82 text edge                1        ",    // observation
        "92 text margin                1      10",  // coordinates
        "102 text margin ",                         // the empty line of the block
        "112 text edge                2        ",
        "122 text margin                2      10",
        "132 text margin ",  //
        "142 text edge                3        ",
        "152 text margin                3      10",
        "162 text margin ",
    };
    EXPECT_EQ(describe(*page), expected);
    // A page lists the job positions of the records it printed, not its lines.
    EXPECT_EQ(page->records, (std::vector<int>{0, 1, 2, 3}));
    // last is set on the final page, and asking past it gives no page at all rather than an empty
    // one.
    EXPECT_TRUE(page->last);
    EXPECT_FALSE(layout.page(2));
    EXPECT_EQ(layout.pageCount(), 1);
}

// Records with either deleted status, comments included, leave no lines and no gap; type 99 prints
// nothing and is left out of the page's records.
TEST(ReportPagination, SkipsDeletedRecordsAndSeparatesComments) {
    Records job;
    job.records = {
        named(LV_SC_CO, "first note"),
        named(LV_SC_CO, "second note"),
        named(LV_SC_MP, "1"),
        named(LV_SC_SS, "gone", LV_STATUS_DELETED),
        named(LV_SC_CO, "deleted note", LV_STATUS_DELETED),
        named(LV_SC_MP, "gone too", LV_STATUS_DELETED_INCOMPLETE),
        named(LV_SC_CO, "after"),
        named(99, "unknown type"),
        named(LV_SC_MP, "2", LV_STATUS_INCOMPLETE),
    };
    ReportLayout layout(job.reader(), options(job.count()));
    const std::optional<ReportPage> page = layout.page(1);
    ASSERT_TRUE(page);
    // Traced: the first comment's empty line fills 0 to 11 and the second comment follows at 22
    // without one. The heading block starts at 33, putting Manual Input at 45 and the point at 69.
    // From 79, an empty comment line puts "after" at 90, and the next heading block starts at 101.
    const std::vector<std::string> expected{
        "11 cmnt margin *** first note ***",  // an empty comment line first
        "22 cmnt margin *** second note ***",
        "45 undr margin Manual Input",
        "69 text margin                1      10",
        "90 cmnt margin *** after ***",  // an empty comment line after another type
        "113 undr margin Manual Input",  // the type changed again
        "137 text margin                2      10",
    };
    EXPECT_EQ(describe(*page), expected);
    // Position 7, the unknown type, was read but printed nothing, so it is not listed.
    EXPECT_EQ(page->records, (std::vector<int>{0, 1, 2, 6, 8}));
}

TEST(ReportPagination, PagesBreakAndRepeatTheirHeading) {
    // A record needs its lines and, after another type, a heading (36) or
    // an empty comment line (11): the station 46, the first side shot 66,
    // the next one 30, the first comment 22, the next one 11.
    Records job;
    job.records = {named(LV_SC_ST, "S1"), named(LV_SC_SS, "1"), named(LV_SC_SS, "2"),
                   named(LV_SC_CO, "note"), named(LV_SC_CO, "more")};
    struct Case {
        int pageHeight;
        int body;
        std::vector<std::vector<int>> pages;
        std::vector<std::string> firstLines;
    };
    // Body 220 - 120 = 100: the station takes 46, and side shot 1 would reach 46 + 66 = 112, so it
    // opens page 2. Shot 2 adds 30 for 96. The first comment would reach 118 and opens page 3,
    // where the second adds 11.
    const Case cases[] = {
        {220,
         100,
         {{0}, {1, 2}, {3, 4}},
         {"12 undr margin Station Setup", "12 undr margin Side Shot",
          "11 cmnt margin *** note ***"}},
        // A record that would reach the body's height exactly does not fit.
        {216,
         96,
         {{0}, {1}, {2, 3}, {4}},
         {"12 undr margin Station Setup", "12 undr margin Side Shot", "12 undr margin Side Shot",
          "11 cmnt margin *** more ***"}},
    };
    // In the second case, with body 96, shots 1 and 2 total exactly 96 and break. Shot 2 starts
    // page 3 with a repeated heading (66), the note adds 22 for 88, and "more" would reach 99, so
    // it starts page 4 with its own empty comment line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pageHeight);
        ReportLayout layout(job.reader(), options(job.count(), c.pageHeight));
        ASSERT_EQ(layout.bodyHeight(), c.body);
        // No page count is known before the last page has been laid out.
        EXPECT_FALSE(layout.knownPageCount());
        std::vector<std::vector<int>> pages;
        std::vector<std::string> firstLines;
        // Pages are asked for in order until page() returns none, which marks the end.
        for (int n = 1;; ++n) {
            const std::optional<ReportPage> page = layout.page(n);
            if (!page) {
                break;
            }
            EXPECT_EQ(page->number, n);
            EXPECT_NE(page->header.find("Page: " + std::to_string(n)), std::string::npos);
            // last must be true on the final page only.
            EXPECT_EQ(page->last, n == static_cast<int>(c.pages.size()));
            pages.push_back(page->records);
            firstLines.push_back(describe(*page).front());
        }
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(firstLines, c.firstLines);
        // Once the final page has been reached, the layout knows the count without another pass.
        EXPECT_EQ(layout.knownPageCount(), static_cast<int>(c.pages.size()));
    }
}

TEST(ReportPagination, ARecordTallerThanThePageStillMovesOn) {
    // Margins that leave no body at all: each page takes one record rather
    // than leaving every record for a next page that never comes.
    Records job;
    job.records = {named(LV_SC_SS, "1"), named(LV_SC_SS, "2"), named(LV_SC_SS, "3")};
    ReportLayout::Options o = options(job.count(), 100);
    ReportLayout layout(job.reader(), o);
    // 100 - 120 leaves a body of -20, yet each page still takes one record: three records, three
    // pages.
    EXPECT_LT(layout.bodyHeight(), 0);
    EXPECT_EQ(layout.pageCount(), 3);
    // page(3) is dereferenced without a check because pageCount above already showed three pages.
    EXPECT_EQ(layout.page(3)->records, std::vector<int>{2});
}

TEST(ReportPagination, SelectionPrintsOnlyItsRecords) {
    Records job;
    for (const char* name : {"1", "2", "3", "4", "5", "6"}) {
        job.records.push_back(named(LV_SC_MP, name));
    }
    struct Case {
        const char* what;
        std::vector<int> selection;
        std::vector<int> printed;
    };
    const Case cases[] = {
        {"rows 3 and 5", {2, 4}, {2, 4}},
        {"in any order, repeated, out of range", {4, 9, 2, -1, 4}, {2, 4}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportLayout::Options o = options(job.count());
        // The selection lists job positions; only those are printed, in job order and once each,
        // and positions outside the job are ignored.
        o.selection = c.selection;
        ReportLayout layout(job.reader(), o);
        // empty() follows the selection: a selection with no usable position leaves nothing to
        // print.
        EXPECT_EQ(layout.empty(), c.printed.empty());
        const std::optional<ReportPage> page = layout.page(1);
        EXPECT_EQ(page ? page->records : std::vector<int>{}, c.printed);
    }
}

TEST(ReportPagination, NothingToPrint) {
    Records deleted;
    // A deleted side shot and a comment with status 2 both print nothing, so this job behaves like
    // one without records.
    deleted.records = {named(LV_SC_SS, "1", LV_STATUS_DELETED), named(LV_SC_CO, "x", 2)};
    Records none;
    for (const Records* job : {&deleted, &none}) {
        ReportLayout layout(job->reader(), options(job->count()));
        EXPECT_TRUE(layout.empty());
        // With nothing to print there is no page 1, and both page counts are zero.
        EXPECT_FALSE(layout.page(1));
        EXPECT_EQ(layout.pageCount(), 0);
        EXPECT_EQ(layout.knownPageCount(), 0);
    }
}

// Printing page n must not lay out pages 1 to n - 1 again: every page's
// first record is kept, so pages cost their own records only.
TEST(ReportPagination, PagesAreLaidOutOnce) {
    Records job;
    // 3000 side shots. The first on a page costs 66 and each further one 30, so 66 + 30 × 30 = 966
    // fits a body of 980 while 996 does not: 31 records per page.
    for (int i = 0; i < 3000; ++i) {
        job.records.push_back(named(LV_SC_SS, std::to_string(i).c_str()));
    }
    ReportLayout layout(job.reader(), options(job.count()));
    // Straight to page 50: the records of pages 1 to 50 are read about once.
    ASSERT_TRUE(layout.page(50));
    // Reads spent reaching page 50 from a fresh layout, taken before the counter is reset.
    const long toPage50 = job.reads;
    // The lambda resets the counter just before the call, so only page 49's reads are counted.
    const std::optional<ReportPage> page49 = [&] {
        job.reads = 0;
        return layout.page(49);
    }();
    ASSERT_TRUE(page49);
    const long perPage = static_cast<long>(page49->records.size());
    EXPECT_LE(job.reads, perPage + 1);  // its records and the one that did not fit
    // Reaching page 50 may read each page's records plus the one that overflowed it, with one page
    // of slack.
    EXPECT_LE(toPage50, 51 * (perPage + 1));

    // Every page in order, as a print run asks for them: linear in the job.
    job.reads = 0;
    // A fresh layout, so the print run starts with no page starts stored.
    ReportLayout run(job.reader(), options(job.count()));
    int pages = 0;
    while (run.page(pages + 1)) {
        ++pages;
    }
    // 3000 / 31 rounded up gives 97 pages.
    EXPECT_EQ(pages, (3000 + perPage - 1) / perPage);
    // Each record is read once, plus a small allowance per page for the overflowing record read
    // again, plus the failed read past the end.
    EXPECT_LE(job.reads, 3000 + 2L * pages + 1);
    EXPECT_EQ(run.pageCount(), pages);
}

// ---- Print setup -----------------------------------------------------------

class PrintSetupStore : public ::testing::Test {
  protected:
    // Each call opens a store over the same hive file in the test's folder, so a value written
    // through one store is read back through another.
    platform::SettingsStore store() const { return platform::SettingsStore(m_dir / "hive.reg"); }
    // Profiles read the machine hive of that store.
    Profile profile() const { return Profile(store(), platform::Hive::Machine); }
    static std::string key(std::string_view section) {
        // kSettingsRoot followed directly by the section name, so section names carry no leading
        // separator.
        return std::string(kSettingsRoot) + std::string(section);
    }
    std::optional<std::string> text(std::string_view section, std::string_view name) const {
        return store().readString(key(section), name);
    }

    // Each test gets its own folder, and therefore an empty store at the start.
    test::TempDir m_dir;
};

TEST_F(PrintSetupStore, DefaultsOfAnEmptyStore) {
    // An empty store gives exactly the default PrintSetup.
    const PrintSetup s = loadPrintSetup(profile());
    EXPECT_EQ(s, PrintSetup());
    struct Expected {
        ReportStyle style;
        int weight;
        bool underline;
    };
    // Header, heading and comment use weight 700, and only the heading is underlined; text uses
    // 400.
    for (const Expected e : {Expected{S::Header, 700, false}, Expected{S::Heading, 700, true},
                             Expected{S::Comment, 700, false}, Expected{S::Text, 400, false}}) {
        const ReportFont& f = s.font(e.style);
        EXPECT_EQ(f.height, 18);
        EXPECT_EQ(f.weight, e.weight);
        EXPECT_EQ(f.underline, e.underline);
        EXPECT_FALSE(f.italic);
        EXPECT_FALSE(f.strikeOut);
        EXPECT_EQ(f.faceName, "Courier New");
    }
    EXPECT_DOUBLE_EQ(s.topMargin, 0.5);
    EXPECT_DOUBLE_EQ(s.bottomMargin, 0.5);
    EXPECT_DOUBLE_EQ(s.leftMargin, 0.1);
    // topUnits and leftUnits scale the inch margins by 100: 0.5 gives 50 and 0.1 gives 10.
    EXPECT_EQ(s.topUnits(), 50);
    EXPECT_EQ(s.leftUnits(), 10);
    // Inches are the default margin unit.
    EXPECT_EQ(s.unit, MarginUnit::Inch);
}

// Each stored value is unusable for its field, and the load falls back to that field's default
// instead of failing or clamping.
TEST_F(PrintSetupStore, ForeignValuesTakeTheirDefaults) {
    struct Bad {
        const char* section;
        const char* name;
        std::variant<std::uint32_t, const char*> value;
    };
    // Casting -12 to uint32 stores a very large unsigned height, and 100000 and 5000 are too large
    // as well.
    const Bad bad[] = {
        {"Print Setup\\bold", "Height", 0u},
        {"Print Setup\\undr", "Height", static_cast<std::uint32_t>(-12)},
        {"Print Setup\\cmnt", "Height", 100000u},
        {"Print Setup\\text", "Height", "20"},  // a text is no number
        {"Print Setup\\bold", "Weight", 5000u},
        {"Print Setup\\text", "Weight", 0u},
        {"Print Setup\\text", "FaceName", ""},
        {"Print Setup", "TopMargin", "abc"},
        {"Print Setup", "BottomMargin", "-0.5"},
        {"Print Setup", "LeftMargin", "1e9"},
        {"Print Setup", "Unit", 7u},
    };
    platform::SettingsStore s = store();
    for (const Bad& b : bad) {
        // Numbers are written as DWORD values and texts as strings, so the case of a height stored
        // as text is covered too.
        if (const auto* number = std::get_if<std::uint32_t>(&b.value)) {
            ASSERT_TRUE(s.writeDword(key(b.section), b.name, *number));
        } else {
            ASSERT_TRUE(s.writeString(key(b.section), b.name, std::get<const char*>(b.value)));
        }
    }
    // All fields must fall back at once, comparing equal to a fresh PrintSetup.
    EXPECT_EQ(loadPrintSetup(profile()), PrintSetup());

    // Other unusable margins, one at a time.
    for (const char* margin : {"", "0.5in", "nan", "inf", "0,5", "10.5"}) {
        ASSERT_TRUE(s.writeString(key("Print Setup"), "TopMargin", margin));
        EXPECT_DOUBLE_EQ(loadPrintSetup(profile()).topMargin, 0.5) << margin;
    }
    // Usable ones, with blanks around them and at the limits.
    for (const auto& [margin, value] :
         {std::pair{" 0.25 ", 0.25}, {"0", 0.0}, {"10", 10.0}, {"1.", 1.0}}) {
        ASSERT_TRUE(s.writeString(key("Print Setup"), "TopMargin", margin));
        EXPECT_DOUBLE_EQ(loadPrintSetup(profile()).topMargin, value) << margin;
    }
}

TEST_F(PrintSetupStore, RoundTrip) {
    PrintSetup s;
    // Fields in order are height, weight, underline, italic, strike-out and face name, which the
    // stored StrikeOut of 1 below bears out.
    s.font(S::Header) = {24, 900, true, false, true, "DejaVu Sans Mono"};
    s.font(S::Text) = {12, 300, false, true, false, "Liberation Mono"};
    s.topMargin = 0.75;
    // A third has no short decimal form, so it shows how the text storage rounds.
    s.bottomMargin = 1.0 / 3.0;
    s.leftMargin = 0.0;
    s.unit = MarginUnit::Millimetre;
    Profile p = profile();
    ASSERT_TRUE(savePrintSetup(p, s));

    // Margins are stored as text with six decimals, the "%f" form.
    EXPECT_EQ(text("Print Setup", "TopMargin"), "0.750000");
    EXPECT_EQ(text("Print Setup", "BottomMargin"), "0.333333");
    EXPECT_EQ(text("Print Setup", "LeftMargin"), "0.000000");
    // Millimetre is stored as the number 1.
    EXPECT_EQ(store().readDword(key("Print Setup"), "Unit"), 1u);
    // The header font lives under the bold section and the text font under the text section.
    EXPECT_EQ(store().readDword(key("Print Setup\\bold"), "Height"), 24u);
    EXPECT_EQ(store().readDword(key("Print Setup\\bold"), "StrikeOut"), 1u);
    EXPECT_EQ(text("Print Setup\\text", "FaceName"), "Liberation Mono");

    PrintSetup back = loadPrintSetup(profile());
    EXPECT_DOUBLE_EQ(back.bottomMargin, 0.333333);  // as "%f" kept it
    // Once that rounding is accepted, every other field must survive the round trip exactly.
    back.bottomMargin = s.bottomMargin;
    EXPECT_EQ(back, s);
}

TEST_F(PrintSetupStore, MillimetresInPageSetup) {
    PageSetupForm form{PrintSetup()};
    // The form shows margins in its unit without trailing zeros; at 25.4 mm per inch, 0.5 becomes
    // 12.7 and 0.1 becomes 2.54.
    EXPECT_EQ(form.marginText(PageSetupForm::Top), "0.5");
    EXPECT_EQ(form.marginText(PageSetupForm::Left), "0.1");
    form.setUnit(MarginUnit::Millimetre);
    EXPECT_EQ(form.marginText(PageSetupForm::Top), "12.7");
    EXPECT_EQ(form.marginText(PageSetupForm::Bottom), "12.7");
    EXPECT_EQ(form.marginText(PageSetupForm::Left), "2.54");

    // close() gives margins back in inches, so the store keeps 0.500000 although millimetres were
    // shown; only the unit records the choice.
    std::optional<PrintSetup> closed = form.close();
    ASSERT_TRUE(closed);
    Profile p = profile();
    ASSERT_TRUE(savePrintSetup(p, *closed));
    EXPECT_EQ(text("Print Setup", "TopMargin"), "0.500000");
    EXPECT_EQ(text("Print Setup", "LeftMargin"), "0.100000");
    EXPECT_EQ(store().readDword(key("Print Setup"), "Unit"), 1u);

    // Opened again in millimetres, and back to inches.
    PageSetupForm again{loadPrintSetup(profile())};
    // The stored unit reopens the form in millimetres.
    EXPECT_EQ(again.unit(), MarginUnit::Millimetre);
    EXPECT_EQ(again.marginText(PageSetupForm::Top), "12.7");
    // 25.4 mm is one inch, so switching to inches shows 1; text that is no number is not converted
    // and stays as typed.
    again.setMarginText(PageSetupForm::Bottom, "25.4");
    again.setMarginText(PageSetupForm::Left, "abc");
    again.setUnit(MarginUnit::Inch);
    EXPECT_EQ(again.marginText(PageSetupForm::Top), "0.5");
    EXPECT_EQ(again.marginText(PageSetupForm::Bottom), "1");
    EXPECT_EQ(again.marginText(PageSetupForm::Left), "abc");  // no number: left as typed
}

TEST(PageSetupForm, CloseRefusesMarginsItCannotUse) {
    struct Case {
        MarginUnit unit;
        const char* text;
        // nullopt marks text that close must refuse.
        std::optional<double> inches;
    };
    // Accepted margins run from 0 to 10 inches: 254 mm is exactly 10, while 255 mm (about 10.04)
    // and 10.01 inches lie above. Fractions, negatives and empty text are refused.
    const Case cases[] = {
        {MarginUnit::Inch, "0.25", 0.25},
        {MarginUnit::Inch, " 2 ", 2.0},
        {MarginUnit::Millimetre, "254", 10.0},
        {MarginUnit::Millimetre, "0", 0.0},
        {MarginUnit::Inch, "", std::nullopt},
        {MarginUnit::Inch, "1/2", std::nullopt},
        {MarginUnit::Inch, "-0.1", std::nullopt},
        {MarginUnit::Inch, "10.01", std::nullopt},
        {MarginUnit::Millimetre, "255", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PrintSetup setup;
        setup.unit = c.unit;
        PageSetupForm form(setup);
        form.setMarginText(PageSetupForm::Bottom, c.text);
        PageSetupForm::Margin bad = PageSetupForm::Top;
        // close writes through the pointer which margin it could not use; starting from Top shows
        // that Bottom was actually written.
        const std::optional<PrintSetup> closed = form.close(&bad);
        ASSERT_EQ(closed.has_value(), c.inches.has_value());
        if (closed) {
            EXPECT_NEAR(closed->bottomMargin, *c.inches, 1e-12);
            // The untouched top margin keeps its default of 0.5 inch.
            EXPECT_NEAR(closed->topMargin, 0.5, 1e-12);
        } else {
            EXPECT_EQ(bad, PageSetupForm::Bottom);
        }
    }
}

TEST(PageSetupForm, FontRowsShowThePrintedPointSize) {
    PageSetupForm form{PrintSetup()};
    // 18 hundredths of an inch print at 12.96 points.
    EXPECT_EQ(form.fontText(S::Header), "Courier New, 13 pt");
    struct Case {
        double chosen;
        int height;
        const char* shown;
    };
    // heightForPoints gives hundredths of an inch, points × 100 / 72 rounded: 12 → 16.67 → 17, 10
    // → 13.9 → 14, 13 → 18.06 → 18. It clamps to 1 at the bottom and 500 at the top, and 500 shows
    // as 500 × 0.72 = 360 pt.
    for (const Case c : {Case{12, 17, "Mono, 12 pt"}, Case{10, 14, "Mono, 10 pt"},
                         Case{13, 18, "Mono, 13 pt"}, Case{72, 100, "Mono, 72 pt"},
                         Case{0, 1, "Mono, 1 pt"}, Case{1000, 500, "Mono, 360 pt"}}) {
        ReportFont font;
        font.faceName = "Mono";
        font.height = ReportFont::heightForPoints(c.chosen);
        EXPECT_EQ(font.height, c.height) << c.chosen;
        form.setFont(S::Text, font);
        EXPECT_EQ(form.fontText(S::Text), c.shown);
    }
    // The height is the character cell; the face's cell per em makes the
    // printed size smaller (Courier New: 1.1328), and a choice of 10 points
    // comes back as 10 points. A ratio that is no ratio counts as 1.
    EXPECT_EQ(form.fontText(S::Header, 1.1328), "Courier New, 11 pt");
    // 10 × 1.1328 × 100 / 72 ≈ 15.7, rounded to 16; a ratio of 0 falls back to 1, giving 14.
    EXPECT_EQ(ReportFont::heightForPoints(10, 1.1328), 16);
    EXPECT_EQ(ReportFont::heightForPoints(10, 0.0), 14);
    ReportFont ten;
    ten.height = ReportFont::heightForPoints(10, 1.1328);
    // 16 × 0.72 / 1.1328 ≈ 10.2, back to 10; a NaN ratio counts as 1, and 16 × 0.72 = 11.52 rounds
    // to 12.
    EXPECT_EQ(ten.pointSize(1.1328), 10);
    EXPECT_EQ(ten.pointSize(std::nan("")), 12);
    // A height already at the 500 limit passes through setFont and close unchanged.
    form.setFont(S::Text, ReportFont{500, 400, false, false, false, "Mono"});

    std::optional<PrintSetup> closed = form.close();
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->font(S::Text).height, 500);
    // Fonts that were never set keep defaultReportFont.
    EXPECT_EQ(closed->font(S::Header), defaultReportFont(S::Header));
}

}  // namespace
}  // namespace linvale::frontend
