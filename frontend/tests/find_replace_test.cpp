/*
 * Tests for find and replace over survey records: the type filter table, matching one record, the
 * height display text, searching a job's rows, replacing text in a string, in one record and in
 * every match of a job. Records are built by rec(), which zeroes the struct and writes names and
 * codes with put(). Criteria come from byName() or are filled in by hand. Job searches go through
 * the Job helper, which loads the records into core slot 0 in order and calls search() with
 * kDecimal. Several cases compare whole records with memcmp, so every record must start fully
 * zeroed for those comparisons to mean anything.
 */
#include "linvale/frontend/find_replace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "linvale/frontend/record_rows.h"
#include "linvale/linvale.h"
#include "linvale/test/job_slot.h"

namespace linvale::frontend {
namespace {

// Default format, which the display cases show as feet and inches ("1' 6\"" for 1.5). kDecimal
// shows four decimals, as in "1.5000".
const ValueFormat kFeetInches{};
const ValueFormat kDecimal{.distanceMode = 1};

// The filter entries by their text, so that a case reads as the dialog does.
int filterNamed(std::string_view text) {
    // Linear scan of the table by display text; the index found is what FindCriteria::filter
    // takes.
    for (std::size_t i = 0; i < kTypeFilters.size(); ++i) {
        if (kTypeFilters[i].text.view() == text) {
            return static_cast<int>(i);
        }
    }
    // An unknown text fails the test but still returns 0, the "(Any Types)" entry, so the
    // remaining checks run.
    ADD_FAILURE() << "no filter " << text;
    return 0;
}

template <std::size_t N>
void put(char (&field)[N], std::string_view text) {
    // Zeroes the whole field first, so every byte after the text is NUL and memcmp comparisons of
    // records stay exact.
    std::memset(field, 0, N);
    // Copies at most N - 1 bytes, so the last byte stays NUL and longer text is cut: "ABCDE" into
    // a char[4] stores "ABC".
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// A record of type `sc` as the program prepares it, with a name, a code and
// a target height.
SurveyRecord rec(int sc, std::string_view name, std::string_view code = "", double ht = LV_NO_VALUE,
                 double elev = LV_NO_VALUE) {
    SurveyRecord r;
    // Padding and every unset field start as zero bytes, which the memcmp checks in the replace
    // tests rely on.
    std::memset(&r, 0, sizeof r);
    r.SC = sc;
    // An empty name is stored as kUnsetName, the text the program uses for a record without a
    // name.
    put(r.PtNum, name.empty() ? kUnsetName : name);
    put(r.Code, code);
    // Every measured value starts as "no value", so only the HT and Elev passed in can take part
    // in matching.
    r.HA = r.VA = r.SD = r.Northing = r.Easting = r.HI = r.Razim = r.TrueAz = LV_NO_VALUE;
    r.HT = ht;
    r.Elev = elev;
    return r;
}

// A criteria that tests the name only; with entire false the text only has to occur somewhere in
// the name.
FindCriteria byName(std::string name, bool entire = false) {
    FindCriteria c;
    c.name = std::move(name);
    c.matchEntire = entire;
    return c;
}

// ---- Type filters --------------------------------------------------------

TEST(FindReplace, TypeFiltersLetThroughTheirRecordTypes) {
    // One row per filter, in kTypeFilters order, because row i is checked against entry i.
    struct Case {
        const char* text;
        int id;
        const char* passing;  // SC 0 to 13: '1' passes
        bool coordinate;
    };
    const Case cases[] = {
        {"(Any Types)", 32797, "11111111111111", false},
        {"(Coordinate and Raw Types)", 32798, "00111000000000", false},
        {"(Coordinate Types)", 32799, "00000111100011", true},
        {"(Misc Types)", 32800, "11000000011100", false},
        {"Stat Setup", 61254, "01000000000000", false},
        {"Control Pt", 61255, "00010000000000", false},
        {"Side Shot", 61256, "00100000000000", false},
        {"Stakeout", 61257, "00001000000000", false},
        {"Resect Coord", 61258, "00000100000000", true},
        {"Calc Coord", 61259, "00000010000000", true},
        {"Upload Coord", 61260, "00000001000000", true},
        {"Manual Input", 61261, "00000000100000", true},
        {"Comment", 61262, "10000000000000", false},
        {"Face 1", 61263, "00000000010000", false},
        {"Face 2", 61264, "00000000001000", false},
        {"Invalid", 61265, "00000000000100", false},
        {"Manual Control Pt", 61266, "00000000000010", true},
        {"Upload Control Pt", 61267, "00000000000001", true},
    };
    // Stops at once if the table and the filter list differ in length, before the loop indexes
    // past either.
    ASSERT_EQ(std::size(cases), kTypeFilters.size());
    for (std::size_t i = 0; i < kTypeFilters.size(); ++i) {
        const TypeFilter& f = kTypeFilters[i];
        SCOPED_TRACE(cases[i].text);
        EXPECT_EQ(f.text.view(), cases[i].text);
        EXPECT_EQ(f.text.id, cases[i].id);
        EXPECT_EQ(f.coordinate, cases[i].coordinate);
        std::string passing;
        // Builds one character per SC from 0 to 13. For "(Coordinate and Raw Types)" this gives
        // "00111000000000": only SC 2, 3 and 4 pass.
        for (int sc = 0; sc <= 13; ++sc) {
            passing += f.passes(sc) ? '1' : '0';
        }
        EXPECT_EQ(passing, cases[i].passing);
        // A type no filter names passes only "(Any Types)".
        EXPECT_EQ(f.passes(14), i == 0);
        // A negative type is treated like an unknown one.
        EXPECT_EQ(f.passes(-1), i == 0);
    }
    // An index out of range falls back to the first entry rather than failing. With 18 entries,
    // both -1 and 18 give entry 0. The checks compare addresses, so the table entry itself comes
    // back, not a copy.
    EXPECT_EQ(&typeFilter(-1), &kTypeFilters[0]);
    EXPECT_EQ(&typeFilter(18), &kTypeFilters[0]);
    EXPECT_EQ(&typeFilter(9), &kTypeFilters[9]);
}

// ---- Matching one record ---------------------------------------------------

TEST(FindReplace, MatchingOneRecord) {
    // Longer than any name field can hold, so it can never be contained in a stored name.
    const std::string long200(200, '1');
    FindCriteria heightFive;
    // Height criteria are matched against the height as it is displayed, so "5" occurs in both
    // "5.0000" and "1.5000".
    heightFive.height = "5";
    FindCriteria heightEntire = heightFive;
    // An entire match compares the whole display text, so the text must be written with all four
    // decimals.
    heightEntire.height = "5.0000";
    heightEntire.matchEntire = true;
    FindCriteria inches;
    // In feet and inches, 5.5 shows as 5' 6", which contains 6". 5.5 + 1/24 shows as 5' 6 1/2",
    // where 6" is not a substring.
    inches.height = "6\"";
    FindCriteria calcElev;
    calcElev.height = "10";
    // With Calc Coord selected, the height text is compared against Elev instead of HT, as the
    // cases below show.
    calcElev.filter = filterNamed("Calc Coord");
    FindCriteria anyElev = calcElev;
    // Any Types tests HT, so the same text misses a Calc Coord record whose HT is unset.
    anyElev.filter = 0;
    FindCriteria comment;
    comment.filter = filterNamed("Comment");
    FindCriteria shotNamedP = byName("P");
    shotNamedP.filter = filterNamed("Side Shot");
    FindCriteria code;
    code.code = "MH";
    FindCriteria codeEntire = code;
    codeEntire.matchEntire = true;
    FindCriteria highCode;
    // A single byte above 127, to show such bytes are compared exactly as stored.
    highCode.code = "\xFF";
    FindCriteria nameAndCode = byName("1");
    nameAndCode.code = "TREE";

    struct Case {
        const char* what;
        SurveyRecord record;
        FindCriteria criteria;
        ValueFormat format;
        bool match;
    };
    const Case cases[] = {
        {"10 in 10", rec(LV_SC_SS, "10"), byName("10"), kDecimal, true},
        {"10 in 100", rec(LV_SC_SS, "100"), byName("10"), kDecimal, true},
        {"10 in A10", rec(LV_SC_SS, "A10"), byName("10"), kDecimal, true},
        {"10 not in 1", rec(LV_SC_SS, "1"), byName("10"), kDecimal, false},
        {"entire 10 is 10", rec(LV_SC_SS, "10"), byName("10", true), kDecimal, true},
        {"entire 10 is not 100", rec(LV_SC_SS, "100"), byName("10", true), kDecimal, false},
        {"entire 10 is not A10", rec(LV_SC_SS, "A10"), byName("10", true), kDecimal, false},
        {"case-sensitive", rec(LV_SC_SS, "a10"), byName("A"), kDecimal, false},
        {"unset name is the dashes", rec(LV_SC_SS, ""), byName(std::string(kUnsetName), true),
         kDecimal, true},
        {"empty name field is unset too",
         [] {
             // Unlike rec(), this leaves PtNum all zero bytes. Such a name still counts as unset
             // and matches the dashes.
             SurveyRecord r = rec(LV_SC_CO, "");
             std::memset(r.PtNum, 0, sizeof r.PtNum);
             return r;
         }(),
         byName("--"), kDecimal, true},
        {"a set name is not the dashes", rec(LV_SC_SS, "7"), byName("-"), kDecimal, false},
        {"all texts empty, any type: a comment", rec(LV_SC_CO, ""), FindCriteria{}, kDecimal, true},
        {"all texts empty, any type: an unknown type", rec(20, ""), FindCriteria{}, kDecimal, true},
        {"empty texts with Comment: a comment", rec(LV_SC_CO, ""), comment, kDecimal, true},
        {"empty texts with Comment: a side shot", rec(LV_SC_SS, "1"), comment, kDecimal, false},
        {"the filter is tested too", rec(LV_SC_ST, "P1"), shotNamedP, kDecimal, false},
        {"name and filter", rec(LV_SC_SS, "P1"), shotNamedP, kDecimal, true},
        {"code contains", rec(LV_SC_SS, "1", "MH-1"), code, kDecimal, true},
        {"code entire", rec(LV_SC_SS, "1", "MH-1"), codeEntire, kDecimal, false},
        {"code entire, equal", rec(LV_SC_SS, "1", "MH"), codeEntire, kDecimal, true},
        {"name and code both", rec(LV_SC_SS, "1", "TREE"), nameAndCode, kDecimal, true},
        {"name but not code", rec(LV_SC_SS, "1", "FENCE"), nameAndCode, kDecimal, false},
        {"height 5 in 5.0000", rec(LV_SC_SS, "1", "", 5.0), heightFive, kDecimal, true},
        {"height 5 in 1.5000", rec(LV_SC_SS, "1", "", 1.5), heightFive, kDecimal, true},
        {"height 5 not in 1.2000", rec(LV_SC_SS, "1", "", 1.2), heightFive, kDecimal, false},
        {"height 5 not in no height", rec(LV_SC_SS, "1"), heightFive, kDecimal, false},
        {"entire height 5.0000", rec(LV_SC_SS, "1", "", 5.0), heightEntire, kDecimal, true},
        {"entire height not 15.0000", rec(LV_SC_SS, "1", "", 15.0), heightEntire, kDecimal, false},
        {"feet and inches: 5' 6\"", rec(LV_SC_SS, "1", "", 5.5), inches, kFeetInches, true},
        {"feet and inches: 5' 6 1/2\"", rec(LV_SC_SS, "1", "", 5.5 + 1.0 / 24), inches, kFeetInches,
         false},
        {"Calc Coord tests Elev", rec(LV_SC_CC, "1", "", LV_NO_VALUE, 10.0), calcElev, kDecimal,
         true},
        {"Any Types tests HT", rec(LV_SC_CC, "1", "", LV_NO_VALUE, 10.0), anyElev, kDecimal, false},
        {"Calc Coord on a shot with HT 10", rec(LV_SC_SS, "1", "", 10.0, LV_NO_VALUE), calcElev,
         kDecimal, false},
        {"high byte in a name", rec(LV_SC_SS, "\xC9T1"), byName("\xC9T"), kDecimal, true},
        {"high bytes differ by case", rec(LV_SC_SS, "\xC9T1"), byName("\xE9T"), kDecimal, false},
        {"high byte in a code", rec(LV_SC_SS, "1", "R\xFF"), highCode, kDecimal, true},
        {"200 characters match no name", rec(LV_SC_SS, "1111111111111111"), byName(long200),
         kDecimal, false},
    };
    // Each case calls matches() alone; nothing is shared between the cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(matches(c.record, c.criteria, c.format), c.match);
    }
}

// The second argument picks Elev over HT. The result follows the ValueFormat, so two decimals give
// "1.50". A record without the value gives an empty string.
TEST(FindReplace, ThirdTextIsTheDistanceDisplayText) {
    const SurveyRecord r = rec(LV_SC_MP, "1", "", 1.5, 102.25);
    EXPECT_EQ(heightText(r, false, kDecimal), "1.5000");
    EXPECT_EQ(heightText(r, true, kDecimal), "102.2500");
    EXPECT_EQ(heightText(r, false, kFeetInches), "1' 6\"");
    EXPECT_EQ(heightText(rec(LV_SC_SS, "1"), false, kDecimal), "");
    EXPECT_EQ(heightText(r, false, ValueFormat{.distanceMode = 1, .distanceDecimals = 2}), "1.50");
}

// ---- Searching a job ---------------------------------------------------------

// A job in core slot 0, deleted again whatever happens.
class Job : public test::JobSlot {
  public:
    // Records are appended in vector order, so row i of the job is records[i].
    explicit Job(const std::vector<SurveyRecord>& records) : test::JobSlot(kSlot) {
        for (const SurveyRecord& r : records) {
            append(r);
        }
    }

    static constexpr int kSlot = 0;
    int count() const { return size(); }
    // The criteria are taken by value, so setting the direction here does not change the caller's
    // copy.
    int search(int current, FindCriteria criteria, Direction direction = Direction::Down) const {
        criteria.direction = direction;
        // The qualified name is needed because this member, also named search, hides the free
        // function.
        return frontend::search(kSlot, size(), current, criteria, kDecimal);
    }
};

TEST(FindReplace, SearchWalksFromTheCurrentRowWithoutWrapping) {
    // Rows: 0 comment, 1 "10", 2 "100", 3 comment, 4 "A10", 5 "11".
    const Job job({rec(LV_SC_CO, ""), rec(LV_SC_SS, "10"), rec(LV_SC_SS, "100"), rec(LV_SC_CO, ""),
                   rec(LV_SC_SS, "A10"), rec(LV_SC_SS, "11")});
    const FindCriteria ten = byName("10");
    // Each Find goes on after the last match.
    std::vector<int> found;
    // Starts at -1, meaning no current row. Each search begins past the row it is given, so a
    // match is not found twice, and the loop ends at -1.
    for (int at = job.search(-1, ten); at >= 0; at = job.search(at, ten)) {
        found.push_back(at);
    }
    EXPECT_EQ(found, (std::vector<int>{1, 2, 4}));
    // Only row 1 matches entirely, so searching on from row 1 finds nothing.
    EXPECT_EQ(job.search(-1, byName("10", true)), 1);
    EXPECT_EQ(job.search(1, byName("10", true)), -1);

    struct Case {
        const char* what;
        int current;
        FindCriteria criteria;
        Direction direction;
        int found;
    };
    FindCriteria comment;
    comment.filter = filterNamed("Comment");
    // Up from row 4 finds row 2, which shows the current row itself is skipped. A current row of
    // 9, past the 6 rows, still searches up from the end and finds row 5.
    const Case cases[] = {
        {"empty texts: the next record", 1, FindCriteria{}, Direction::Down, 2},
        {"empty texts with Comment: the next comment", 0, comment, Direction::Down, 3},
        {"down from the last row", 5, FindCriteria{}, Direction::Down, -1},
        {"down does not wrap", 4, ten, Direction::Down, -1},
        {"up from the current row", 4, ten, Direction::Up, 2},
        {"up from the first row", 0, FindCriteria{}, Direction::Up, -1},
        {"up does not wrap", 1, ten, Direction::Up, -1},
        {"no current row, down: the first record", -1, FindCriteria{}, Direction::Down, 0},
        {"no current row, up: the last record", -1, FindCriteria{}, Direction::Up, 5},
        {"a current row past the end, up", 9, byName("11"), Direction::Up, 5},
        {"no such name", -1, byName("Z"), Direction::Down, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(job.search(c.current, c.criteria, c.direction), c.found);
    }
    // A job without records finds nothing.
    EXPECT_EQ(search(Job::kSlot, 0, -1, FindCriteria{}, kDecimal), -1);
}

// ---- Replacing ---------------------------------------------------------------

TEST(FindReplace, ReplaceOccurrences) {
    struct Case {
        const char* text;
        const char* find;
        const char* by;
        const char* result;
    };
    // "AAA" with "AA" gives "BA": the scan goes on after each replaced match, so overlapping
    // matches are not replaced.
    const Case cases[] = {
        {"MH-1", "MH", "MANHOLE", "MANHOLE-1"},
        {"A1A2", "A", "B", "B1B2"},
        {"AAA", "AA", "B", "BA"},  // left to right, no overlap
        {"AB", "A", "AA", "AAB"},  // the new text is not searched again
        {"AB", "", "X", "AB"},     // an empty find text occurs nowhere
        {"", "", "X", ""},         // not even in an empty text
        {"A-B", "-", "", "AB"},    // replaced by nothing
        {"\xC9T\xC9", "\xC9", "E", "ETE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(replaceOccurrences(c.text, c.find, c.by), c.result);
    }
}

// The expected state after one replace() call. The heights are compared within 1e-9.
struct ReplaceCase {
    const char* what;
    SurveyRecord record;
    FindCriteria criteria;
    Replacement replacement;
    ValueFormat format;
    ReplaceResult result;
    std::string name;  // expected PtNum
    std::string code;  // expected Code
    double ht;
    double elev;
};

TEST(FindReplace, ReplacingOneRecord) {
    // Pairs a name-only search with a replacement of the name. With entire set, the whole field
    // becomes the new text instead of each occurrence.
    auto names = [](std::string find, std::string by, bool entire) {
        Replacement r;
        r.name = true;
        r.newName = std::move(by);
        r.entireField = entire;
        return std::pair{byName(std::move(find)), r};
    };
    auto codes = [](std::string find, std::string by, bool entire) {
        FindCriteria c;
        c.code = std::move(find);
        Replacement r;
        r.code = true;
        r.newCode = std::move(by);
        r.entireField = entire;
        return std::pair{c, r};
    };
    // The filter also decides which field is replaced. The Calc Coord index targets Elev.
    auto heights = [](std::string find, std::string by, bool entire, int filter = 0) {
        FindCriteria c;
        c.height = std::move(find);
        c.filter = filter;
        Replacement r;
        r.height = true;
        r.newHeight = std::move(by);
        r.entireField = entire;
        return std::pair{c, r};
    };
    const int calc = filterNamed("Calc Coord");
    // The expected name after a name is emptied.
    const std::string dashes(kUnsetName);
    // "MH-1" with MH replaced by 33 Cs would hold 35 characters. The code keeps the first 33, so
    // it is exactly this string.
    const std::string c33(33, 'C');
    const std::vector<ReplaceCase> cases = [&] {
        std::vector<ReplaceCase> v;
        // Elev defaults to "no value" for the cases that do not set it.
        auto add = [&](const char* what, SurveyRecord r, std::pair<FindCriteria, Replacement> fr,
                       ValueFormat format, ReplaceResult result, std::string name, std::string code,
                       double ht, double elev = LV_NO_VALUE) {
            v.push_back({what, r, fr.first, fr.second, format, result, std::move(name),
                         std::move(code), ht, elev});
        };
        const auto ok = ReplaceResult::Changed;
        const auto same = ReplaceResult::Unchanged;
        const SurveyRecord mh = rec(LV_SC_SS, "P1", "MH-1", 1.5);
        add("code occurrences", mh, codes("MH", "MANHOLE", false), kDecimal, ok, "P1", "MANHOLE-1",
            1.5);
        add("code entire", mh, codes("MH", "MANHOLE", true), kDecimal, ok, "P1", "MANHOLE", 1.5);
        add("code cut to 33", mh, codes("MH", c33, false), kDecimal, ok, "P1", c33, 1.5);
        add("code emptied", mh, codes("MH-1", "", true), kDecimal, ok, "P1", "", 1.5);
        add("name occurrences", rec(LV_SC_SS, "A1A"), names("A", "B", false), kDecimal, ok, "B1B",
            "", LV_NO_VALUE);
        // Replacing A with XYZ makes 18 characters. The first 16 are kept: "XYZ2345678901234".
        add("name cut to 16", rec(LV_SC_SS, "A234567890123456"), names("A", "XYZ", false), kDecimal,
            ok, "XYZ2345678901234", "", LV_NO_VALUE);
        add("name emptied is unset", rec(LV_SC_SS, "A"), names("A", "", true), kDecimal, ok, dashes,
            "", LV_NO_VALUE);
        // The unset name is matched and replaced as its dashes, so every dash becomes X, giving 16
        // Xs.
        add("unset name replaced as the dashes", rec(LV_SC_SS, ""), names("-", "X", false),
            kDecimal, ok, std::string(16, 'X'), "", LV_NO_VALUE);
        add("empty find text: nothing replaced", rec(LV_SC_SS, "P1"), names("", "X", false),
            kDecimal, same, "P1", "", LV_NO_VALUE);
        // The text is rewritten to the same text, so the result is Unchanged, not Changed.
        add("the same text again", rec(LV_SC_SS, "P1"), names("P", "P", false), kDecimal, same,
            "P1", "", LV_NO_VALUE);
        add("entire name the same", rec(LV_SC_SS, "P1"), names("P", "P1", true), kDecimal, same,
            "P1", "", LV_NO_VALUE);
        // P becomes PQ, making 17 characters. The cut back to 16 gives the old name, so nothing
        // changed.
        add("a cut that gives the name back", rec(LV_SC_SS, "ABCDEFGHIJKLMNOP"),
            names("P", "PQ", false), kDecimal, same, "ABCDEFGHIJKLMNOP", "", LV_NO_VALUE);
        add("high bytes", rec(LV_SC_SS, "\xC9T"), names("\xC9", "\xE9\xFF", false), kDecimal, ok,
            "\xE9\xFFT", "", LV_NO_VALUE);
        const SurveyRecord shot = rec(LV_SC_SS, "P1", "", 1.5, 7.0);
        // HT 1.5 shows "1.5000". Replacing 5 by 7 gives "1.7000", read back as 1.7; Elev stays
        // 7.0.
        add("height occurrences, decimal", shot, heights("5", "7", false), kDecimal, ok, "P1", "",
            1.7, 7.0);
        add("height entire, decimal", shot, heights("5", "2.25", true), kDecimal, ok, "P1", "",
            2.25, 7.0);
        // The entire new text is read in feet and inches: 5' 6 1/2" becomes 5.5 + 1/24 feet.
        add("height entire, feet and inches", shot, heights("6", "5' 6 1/2\"", true), kFeetInches,
            ok, "P1", "", 5.5 + 1.0 / 24, 7.0);
        // 1.5 shows 1' 6". Replacing 6 by 9 gives 1' 9", read back as 1.75.
        add("height occurrences, feet and inches", shot, heights("6", "9", false), kFeetInches, ok,
            "P1", "", 1.75, 7.0);
        add("height emptied is no value", shot, heights("5", "", true), kDecimal, ok, "P1", "",
            LV_NO_VALUE, 7.0);
        // 1.2345 is displayed with no 9 in it, so the stored 1.23456 keeps its full precision
        // instead of being rounded to the display.
        add("height without the find text keeps its value", rec(LV_SC_SS, "P1", "", 1.23456),
            heights("9", "7", false), kDecimal, same, "P1", "", 1.23456);
        add("no height, nothing to replace", rec(LV_SC_SS, "P1"), heights("5", "7", false),
            kDecimal, same, "P1", "", LV_NO_VALUE);
        // A missing height displays as "", which an empty entire text matches, so the field is set
        // to 1.5.
        add("no height, entire field", rec(LV_SC_SS, "P1"), heights("", "1.5", true), kDecimal, ok,
            "P1", "", 1.5);
        // Elev 10 shows "10.0000" and becomes "12.0000". HT stays 1.5.
        add("Calc Coord replaces Elev", rec(LV_SC_CC, "P1", "", 1.5, 10.0),
            heights("10", "12", false, calc), kDecimal, ok, "P1", "", 1.5, 12.0);
        // "1.5000" becomes "X000", which cannot be read as a distance, so the record is left as it
        // was.
        add("unreadable height fails", shot, heights("1.5", "X", false), kDecimal,
            ReplaceResult::Failed, "P1", "", 1.5, 7.0);
        add("unreadable entire height fails", shot, heights("", "abc", true), kDecimal,
            ReplaceResult::Failed, "P1", "", 1.5, 7.0);
        return v;
    }();
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Works on a copy so c.record stays the reference for the byte comparison.
        SurveyRecord r = c.record;
        EXPECT_EQ(replace(r, c.criteria, c.replacement, c.format), c.result);
        EXPECT_EQ(fieldString(r.PtNum), c.name);
        EXPECT_EQ(fieldString(r.Code), c.code);
        // A tolerance is used because the new values are read back from text.
        EXPECT_NEAR(r.HT, c.ht, 1e-9);
        EXPECT_NEAR(r.Elev, c.elev, 1e-9);
        // On Unchanged or Failed, every byte must match, padding included.
        if (c.result != ReplaceResult::Changed) {
            EXPECT_EQ(std::memcmp(&r, &c.record, sizeof r), 0) << "the record must stay as it was";
        }
    }
}

TEST(FindReplace, ReplaceLeavesUntouchedFieldsByteForByte) {
    // A name field with bytes after its end, and every field replaced at once.
    SurveyRecord r = rec(LV_SC_SS, "A1", "MH", 1.5);
    // A byte after the NUL that ends "A1", which only a copy of the whole field would keep.
    r.PtNum[5] = 'Z';
    // A field no replacement touches, to show it survives as well.
    r.Notes[0] = 'n';
    const SurveyRecord before = r;
    FindCriteria c;
    c.name = "Q";  // not in the name: the name field stays, its tail included
    c.code = "MH";
    Replacement rep;
    rep.name = rep.code = true;
    rep.newName = "W";
    rep.newCode = "MANHOLE";
    // The result is Changed because the code changed, even though the name search text is absent.
    ASSERT_EQ(replace(r, c, rep, kDecimal), ReplaceResult::Changed);
    EXPECT_EQ(std::memcmp(r.PtNum, before.PtNum, sizeof r.PtNum), 0);
    EXPECT_EQ(fieldString(r.Code), "MANHOLE");
    SurveyRecord expected = before;
    // The only expected difference from before is the Code field.
    std::memcpy(expected.Code, r.Code, sizeof r.Code);
    EXPECT_EQ(std::memcmp(&r, &expected, sizeof r), 0);
}

TEST(FindReplace, ReplaceAllGoesOnFromTheCurrentRow) {
    // Rows: 0 A1, 1 A2, 2 C3, 3 A4 with HT 1.5.
    const Job job({rec(LV_SC_SS, "A1"), rec(LV_SC_SS, "A2"), rec(LV_SC_SS, "C3"),
                   rec(LV_SC_SS, "A4", "", 1.5)});
    FindCriteria a = byName("A");
    Replacement toB;
    toB.name = true;
    toB.newName = "B";

    // Down from row 0: A2 and A4, not A1.
    ReplaceAllResult down = replaceAll(Job::kSlot, job.count(), 0, a, toB, kDecimal);
    // Each change holds the row index and the record as it would be after the replacement.
    ASSERT_EQ(down.changes.size(), 2u);
    EXPECT_EQ(down.changes[0].index, 1);
    EXPECT_EQ(fieldString(down.changes[0].after.PtNum), "B2");
    EXPECT_EQ(down.changes[1].index, 3);
    EXPECT_EQ(down.lastMatch, 3);
    EXPECT_EQ(down.failures, 0);
    // Nothing is written: the job still holds the old names.
    EXPECT_EQ(job.search(-1, byName("B")), -1);

    // Up from row 2: A2 then A1; the last match is the topmost.
    a.direction = Direction::Up;
    // Up from row 2 skips row 2 itself and visits 1 then 0.
    ReplaceAllResult up = replaceAll(Job::kSlot, job.count(), 2, a, toB, kDecimal);
    ASSERT_EQ(up.changes.size(), 2u);
    EXPECT_EQ(up.changes[0].index, 1);
    EXPECT_EQ(up.changes[1].index, 0);
    EXPECT_EQ(up.lastMatch, 0);

    // An empty find text with every occurrence: each record is visited once,
    // none changes, and the walk ends.
    const ReplaceAllResult empty =
        replaceAll(Job::kSlot, job.count(), -1, FindCriteria{}, toB, kDecimal);
    // Empty criteria match every row, so going down from -1 visits rows 0 to 3 and the last match
    // is 3.
    EXPECT_TRUE(empty.changes.empty());
    EXPECT_EQ(empty.lastMatch, 3);

    // A new height that cannot be read fails where it would change a value.
    FindCriteria any;
    // In entire-field mode, every row's height text, empty or "1.5000", matches an empty find
    // text. So all four rows try to read "?" and fail.
    Replacement bad;
    bad.height = true;
    bad.newHeight = "?";
    bad.entireField = true;
    const ReplaceAllResult failed = replaceAll(Job::kSlot, job.count(), -1, any, bad, kDecimal);
    EXPECT_TRUE(failed.changes.empty());
    EXPECT_EQ(failed.failures, 4);

    // Past the last row there is nothing to replace.
    EXPECT_EQ(replaceAll(Job::kSlot, job.count(), 3, byName("A"), toB, kDecimal).lastMatch, -1);
}

}  // namespace
}  // namespace linvale::frontend
