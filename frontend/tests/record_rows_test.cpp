/*
 * Tests the functions that turn a survey record into four table cells, pick a row's style, choose
 * column headings from a type label or record type, and rewrite comments carrying the written-back
 * invalid prefix into invalid records. rowCases builds records of each listed type with the test
 * helpers, along with the cells each must give. Heights are passed through bracketed, so an
 * expected cell shows whether a height went through the caller's formatter. The conversion tests
 * check both the changed record and that the converted record then yields the invalid row and
 * style.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "linvale/frontend/record_rows.h"
#include "linvale/test/records.h"

namespace linvale::frontend {
namespace {

// Brackets show that a height went through the caller's distance text.
std::string bracketed(double value) {
    // to_chars writes no terminator, so the string is cut at the returned end pointer. Its
    // shortest form of 1.5 is "1.5" and of 0.0 is "0", so the expected cells read "[1.5]" and
    // "[0]".
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return "[" + std::string(buffer, end) + "]";
}

// One row expectation: a label printed on failure, the record given to rowCells and the four cells
// it must produce.
struct RowCase {
    const char* what;
    SurveyRecord record;
    RowCells cells;
};

std::vector<RowCase> rowCases() {
    std::vector<RowCase> cases;
    // The record is copied into each case, so r can be reset and reused for the next one.
    auto add = [&](const char* what, SurveyRecord r, RowCells cells) {
        cases.push_back({what, r, std::move(cells)});
    };

    SurveyRecord r = test::blankRecord(LV_SC_CO);
    test::putText(r.Notes, "Job started 09:12");
    add("comment", r, {"Comment", "Job started 09:12", "", ""});

    r = test::blankRecord(LV_SC_ST);
    test::putText(r.PtNum, "STN1");
    test::putText(r.BSN, "BS9");
    r.HI = 1.5;
    r.Razim = 12.0;
    add("station setup", r, {"Stat Setup", "STN1", "[1.5]", "BS9"});

    r = test::blankRecord(LV_SC_ST);
    // Names made only of dashes are expected as empty cells. An HI left as blankRecord sets it
    // gives an empty height cell as well.
    test::putText(r.PtNum, "----------------");
    test::putText(r.BSN, "----------------");
    add("station with unset names and no HI", r, {"Stat Setup", "", "", ""});

    r = test::blankRecord(LV_SC_SS);
    test::putText(r.PtNum, "101");
    test::putText(r.Code, "FENCE");
    r.HT = 1.5;
    r.SD = 25.0;
    add("side shot", r, {"Side Shot", "101", "[1.5]", "FENCE"});

    r = test::blankRecord(LV_SC_CP);
    test::putText(r.PtNum, "CP4");
    test::putText(r.PtNumId, "ID");
    // A height of exactly zero is a value and still goes through the formatter, unlike an unset
    // height.
    r.HT = 0.0;
    add("control point with a zero HT", r, {"Control Pt", "CP4", "[0]", ""});

    r = test::blankRecord(LV_SC_SO);
    test::putText(r.PtNum, "SO1");
    test::putText(r.OrigPtNum, "D1");
    add("stakeout without HT", r, {"Stakeout", "SO1", "", ""});

    // These coordinate types share one layout: type label, name, empty height cell and code.
    const std::pair<int, const char*> coordinates[] = {
        {LV_SC_RE, "Resect Coord"},      {LV_SC_CC, "Calc Coord"},
        {LV_SC_UP, "Upload Coord"},      {LV_SC_MP, "Manual Input"},
        {LV_SC_MC, "Manual Control Pt"}, {LV_SC_UC, "Upload Control Pt"},
    };
    for (const auto& [sc, type] : coordinates) {
        r = test::blankRecord(sc);
        test::putText(r.PtNum, "P7");
        test::putText(r.Code, "TREE");
        r.HT = 2.0;  // not a column of a coordinate record
        r.Elev = 30.0;
        add(type, r, {type, "P7", "", "TREE"});
    }

    r = test::blankRecord(LV_SC_F1);
    test::putText(r.PtNum, "F");
    // Face rows have no code column, so this code must not reach any cell.
    test::putText(r.Code, "NOT SHOWN");
    r.HT = 1.25;
    add("face 1", r, {"Face 1", "F", "[1.25]", ""});

    r = test::blankRecord(LV_SC_F2);
    test::putText(r.PtNum, "F");
    add("face 2 without HT", r, {"Face 2", "F", "", ""});

    r = test::blankRecord(LV_SC_INVALID, LV_STATUS_INVALID);
    test::putText(r.Notes, "CO,Invalid Record: SS,1,x,y");
    // For an invalid record the text after the "CO,Invalid Record: " prefix becomes the second
    // cell. In the next case the words are not at the start, so the whole note is kept.
    add("invalid record written back", r, {"Invalid", "SS,1,x,y", "", ""});

    r = test::blankRecord(LV_SC_INVALID, LV_STATUS_INVALID);
    test::putText(r.Notes, "ZZ,1 CO,Invalid Record: 2");
    add("invalid record with the words further on", r,
        {"Invalid", "ZZ,1 CO,Invalid Record: 2", "", ""});

    r = test::blankRecord(LV_SC_SS);
    test::putText(r.PtNum, "1234567890123456");
    // A sixteen-character name and a code with bytes above 0x7F must both come through byte for
    // byte, neither cut nor converted.
    test::putText(r.Code, "\xC4rger \xFC\xDF\xFF");
    add("full name and 8-bit code", r,
        {"Side Shot", "1234567890123456", "", "\xC4rger \xFC\xDF\xFF"});

    r = test::blankRecord(LV_SC_SS);
    // The cell must stop at the end of the field instead of running on into the memory that
    // follows it.
    std::memset(r.PtNum, 'A', sizeof r.PtNum);  // no terminating zero
    add("name without its zero stays in its field", r,
        {"Side Shot", std::string(sizeof r.PtNum, 'A'), "", ""});

    // A type number with no row layout gives four empty cells, even when the name is set.
    r = test::blankRecord(14);
    test::putText(r.PtNum, "X");
    add("unknown type", r, {"", "", "", ""});
    return cases;
}

TEST(RecordRows, CellsOfEveryRecordType) {
    for (const RowCase& c : rowCases()) {
        // bracketed is the DistanceText formatter, and the case label is streamed into any failure
        // message.
        EXPECT_EQ(rowCells(c.record, bracketed), c.cells) << c.what;
    }
}

TEST(RecordRows, HeightsWithoutFormatterShowFourDecimals) {
    SurveyRecord r = test::blankRecord(LV_SC_SS);
    r.HT = 1.5;
    // A default-constructed DistanceText falls back to four fixed decimals, so 1.5 reads "1.5000".
    EXPECT_EQ(rowCells(r, DistanceText())[2], "1.5000");
    r.HT = LV_NO_VALUE;
    // The LV_NO_VALUE marker yields an empty cell with either formatter.
    EXPECT_EQ(rowCells(r, DistanceText())[2], "");
}

TEST(RecordRows, StylesByTypeAndStatus) {
    struct Case {
        int sc;
        int status;
        int previous;
        int style;
    };
    // Each case gives type, status, the row's previous style and the expected style. Some statuses
    // keep the previous style: a comment with status 1 returns 2 or 5 as given, and status 7 on an
    // invalid record returns 3.
    std::vector<Case> cases = {
        {LV_SC_INVALID, 0, 0, 5}, {LV_SC_INVALID, 1, 0, 5}, {LV_SC_INVALID, 2, 0, 4},
        {LV_SC_INVALID, 3, 0, 2}, {LV_SC_INVALID, 4, 0, 4}, {LV_SC_INVALID, 7, 3, 3},
        {LV_SC_CO, 0, 0, 1},      {LV_SC_CO, 1, 2, 2},      {LV_SC_CO, 1, 5, 5},
        {LV_SC_CO, 2, 0, 3},      {LV_SC_CO, 3, 0, 1},      {LV_SC_CO, 4, 0, 4},
        {LV_SC_CO, -1, 4, 4},
    };
    // For each listed type number, status 1 and the unlisted status 9 keep the previous style,
    // while statuses 0, 2, 3 and 4 map to fixed styles whatever came before.
    for (int sc : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13}) {
        cases.push_back({sc, 0, 5, 0});
        cases.push_back({sc, 1, 5, 5});  // unchanged
        cases.push_back({sc, 1, 1, 1});  // unchanged
        cases.push_back({sc, 2, 0, 3});
        cases.push_back({sc, 3, 0, 2});
        cases.push_back({sc, 4, 0, 4});
        cases.push_back({sc, 9, 2, 2});
    }
    for (const Case& c : cases) {
        EXPECT_EQ(rowStyle(c.sc, c.status, c.previous), c.style)
            << "SC " << c.sc << " status " << c.status << " previous " << c.previous;
    }
    // Called without a previous style, an invalid status gives no style at all, and an active side
    // shot gives style 0.
    EXPECT_FALSE(rowStyle(LV_SC_SS, LV_STATUS_INVALID).has_value());
    EXPECT_EQ(rowStyle(LV_SC_SS, LV_STATUS_ACTIVE), 0);
}

// Copies each heading's text into a string so that whole heading sets can be compared with one
// EXPECT_EQ.
std::vector<std::string> words(const Headings& headings) {
    std::vector<std::string> out;
    for (const Text& t : headings) {
        out.emplace_back(t.text);
    }
    return out;
}

TEST(RecordRows, HeadingsFollowTheSelectedType) {
    using W = std::vector<std::string>;
    const W desc{"Type", "Desc", "", ""};
    const W coords{"Type", "Point Name", "", "Code"};
    const W measure{"Type", "Point Name", "HT", "Code"};
    const W face{"Type", "Point Name", "HT", ""};
    const W station{"Type", "Occupied PN", "HI", "BS PN"};
    // headingsFor is keyed by the exact type label that rowCells puts in the first cell, and the
    // fourteen labels share five heading sets.
    const std::vector<std::pair<const char*, W>> cases = {
        {"Comment", desc},
        {"Invalid", desc},
        {"Manual Input", coords},
        {"Upload Coord", coords},
        {"Resect Coord", coords},
        {"Calc Coord", coords},
        {"Manual Control Pt", coords},
        {"Upload Control Pt", coords},
        {"Side Shot", measure},
        {"Control Pt", measure},
        {"Stakeout", measure},
        {"Face 1", face},
        {"Face 2", face},
        {"Stat Setup", station},
    };
    for (const auto& [type, expected] : cases) {
        const std::optional<Headings> h = headingsFor(type);
        ASSERT_TRUE(h.has_value()) << type;
        EXPECT_EQ(words(*h), expected) << type;
    }
    // Anything else leaves the headings as they are.
    for (const char* other : {"", "Station Setup", "comment", "Invalid Record"}) {
        // Matching is exact and case-sensitive, so a lowercase, longer or empty label gives no
        // headings.
        EXPECT_FALSE(headingsFor(other).has_value()) << other;
    }
    // headingsForType takes the numeric type instead, and numbers without a layout, including -1,
    // give none.
    EXPECT_FALSE(headingsForType(14).has_value());
    EXPECT_FALSE(headingsForType(-1).has_value());
}

TEST(RecordRows, StationWithoutBacksightHasAnEmptyBsColumn) {
    SurveyRecord r = test::blankRecord(LV_SC_ST);
    test::putText(r.PtNum, "1");
    r.HI = 1.6;
    const RowCells cells = rowCells(r, bracketed);
    EXPECT_EQ(cells[3], "");
    // The row's own type cell is fed back into headingsFor, as a caller would after choosing a
    // row. The backsight heading keeps its text and its id even though the cell is empty.
    const std::optional<Headings> h = headingsFor(cells[0]);
    ASSERT_TRUE(h.has_value());
    EXPECT_STREQ((*h)[3].text, "BS PN");
    EXPECT_EQ((*h)[3].id, 61346);

    // A Face 1 row empties heading 4 and heads column 3 "HT".
    const std::optional<Headings> faceHeadings = headingsForType(LV_SC_F1);
    ASSERT_TRUE(faceHeadings.has_value());
    EXPECT_STREQ((*faceHeadings)[2].text, "HT");
    EXPECT_STREQ((*faceHeadings)[3].text, "");
}

TEST(RecordRows, WrittenBackInvalidCommentsBecomeInvalidRecords) {
    struct Case {
        const char* what;
        const char* notes;
        int status;
        const char* line;  // Notes afterwards
        int statusAfter;
    };
    // Only the prefix and one following blank are removed. Statuses 0 and 3 become 1, while 2 and
    // 4 are kept through the conversion.
    const Case cases[] = {
        {"prefix with blank", "Invalid Record: SS,1,bad", 0, "SS,1,bad", 1},
        {"prefix without blank", "Invalid Record:SS,2", 0, "SS,2", 1},
        {"prefix alone", "Invalid Record: ", 0, "", 1},
        {"incomplete comment", "Invalid Record: x", 3, "x", 1},
        {"deleted stays deleted", "Invalid Record: CC,9", 2, "CC,9", 2},
        {"deleted incomplete stays so", "Invalid Record: y", 4, "y", 4},
    };
    for (const Case& c : cases) {
        SurveyRecord r = test::blankRecord(LV_SC_CO, c.status);
        test::putText(r.Notes, c.notes);
        EXPECT_TRUE(isWrittenInvalidRecord(r)) << c.what;
        ASSERT_TRUE(convertToInvalidRecord(r)) << c.what;
        EXPECT_EQ(r.SC, LV_SC_INVALID) << c.what;
        EXPECT_EQ(r.Status, c.statusAfter) << c.what;
        EXPECT_STREQ(r.Notes, c.line) << c.what;
        // Nothing of the old text is left behind the new end.
        const std::size_t end = std::strlen(r.Notes);
        EXPECT_TRUE(std::all_of(r.Notes + end, r.Notes + sizeof r.Notes, [](char ch) {
            return ch == '\0';
        })) << c.what;
    }

    // The row of a converted comment is the invalid record's.
    SurveyRecord r = test::blankRecord(LV_SC_CO);
    test::putText(r.Notes, "Invalid Record: SS,1,bad");
    ASSERT_TRUE(convertToInvalidRecord(r));
    EXPECT_EQ(rowCells(r, bracketed), (RowCells{"Invalid", "SS,1,bad", "", ""}));
    // Once converted, the comment produces the invalid layout, and style 5 is expected even though
    // the previous style given is 1.
    EXPECT_EQ(rowStyle(r.SC, r.Status, 1), 5);

    // A full comment keeps all of its line.
    r = test::blankRecord(LV_SC_CO);
    // Prefix plus line comes to 127 characters, and the whole line must be moved down with nothing
    // lost at its end.
    const std::string line(127 - 16, 'L');
    test::putText(r.Notes, "Invalid Record: " + line);
    ASSERT_TRUE(convertToInvalidRecord(r));
    EXPECT_EQ(std::string(r.Notes), line);
}

TEST(RecordRows, OtherRecordsAreNotConverted) {
    struct Case {
        int sc;
        const char* notes;
    };
    // Conversion needs a comment record whose Notes begin with the exact prefix. A leading blank,
    // other letter case, a cut prefix, an empty note, a side shot or an already invalid record are
    // all refused.
    const Case cases[] = {
        {LV_SC_CO, "Checked Invalid Record: 12 fixed"},  // the user's own words
        {LV_SC_CO, " Invalid Record: x"},
        {LV_SC_CO, "invalid record: x"},
        {LV_SC_CO, "Invalid Recor"},
        {LV_SC_CO, ""},
        {LV_SC_SS, "Invalid Record: x"},
        {LV_SC_INVALID, "Invalid Record: x"},
    };
    for (const Case& c : cases) {
        SurveyRecord r = test::blankRecord(c.sc);
        test::putText(r.Notes, c.notes);
        const SurveyRecord before = r;
        EXPECT_FALSE(isWrittenInvalidRecord(r)) << c.notes;
        EXPECT_FALSE(convertToInvalidRecord(r)) << c.notes;
        // A refused conversion must leave every byte of the record as it was, compared against the
        // copy taken before.
        EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0) << c.notes;
    }
}

TEST(RecordRows, NameIncompatibleStatusText) {
    // The recorder name is inserted once, and the flag adds " (Corrected)" after the full stop.
    EXPECT_EQ(nameIncompatibleStatus("SDR", false), "Point Name Incompatible with SDR.");
    EXPECT_EQ(nameIncompatibleStatus("VX-H", true),
              "Point Name Incompatible with VX-H. (Corrected)");
    // A format name is put in as it is, never read as a format.
    EXPECT_EQ(nameIncompatibleStatus("A%sB", false), "Point Name Incompatible with A%sB.");
}

}  // namespace
}  // namespace linvale::frontend
