/*
 * Checks the record forms layer: the editor and entry forms built for each record type and
 * coordinate order, how texts and values move between form fields and a SurveyRecord, the angle
 * text rule, the completeness checks and their messages, key moves between fields, insert
 * positions and delete statuses. Most tests run a table of cases through one function and compare
 * the form as rendered by layout, which joins each field's role name with its read-only and
 * optional marks. A field is looked up by its role with find, and the last tests use CoreJob to
 * insert into a real job in a core slot.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <numbers>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "linvale/frontend/record_forms.h"
#include "linvale/linvale.h"

namespace linvale::frontend {
namespace {

// Copies text into a fixed char array and zero-fills the rest; the assertion requires the text to
// be shorter than the array so the terminating zero fits.
template <std::size_t N>
void put(char (&field)[N], std::string_view text) {
    ASSERT_LT(text.size(), N);
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size());
}

// Short names used both in the layout strings and in failure messages; the final return covers a
// value outside the listed roles.
const char* roleName(FieldRole role) {
    switch (role) {
        case FieldRole::PtNum:
            return "PtNum";
        case FieldRole::PtNumId:
            return "PtNumId";
        case FieldRole::OrigPtNum:
            return "OrigPtNum";
        case FieldRole::BSN:
            return "BSN";
        case FieldRole::BSNID:
            return "BSNID";
        case FieldRole::Northing:
            return "N";
        case FieldRole::Easting:
            return "E";
        case FieldRole::Elev:
            return "Z";
        case FieldRole::HT:
            return "HT";
        case FieldRole::HI:
            return "HI";
        case FieldRole::HA:
            return "HA";
        case FieldRole::VA:
            return "VA";
        case FieldRole::SD:
            return "SD";
        case FieldRole::Razim:
            return "Razim";
        case FieldRole::TrueAz:
            return "TrueAz";
        case FieldRole::Time:
            return "Time";
        case FieldRole::Code:
            return "Code";
        case FieldRole::HorizDist:
            return "HD";
        case FieldRole::Notes:
            return "Notes";
    }
    return "?";
}

// The roles of a form top to bottom, "*" after a read-only field and "?"
// after an optional one.
std::string layout(const RecordForm& form) {
    std::string out;
    for (const FormField& f : form.fields) {
        if (!out.empty()) {
            out += ' ';
        }
        out += roleName(f.role);
        out += f.readOnly ? "*" : "";
        out += f.optional ? "?" : "";
    }
    return out;
}

// Returns the first field with the role, or nullptr when the form has none.
const FormField* find(const RecordForm& form, FieldRole role) {
    const auto it = std::find_if(form.fields.begin(), form.fields.end(),
                                 [&](const FormField& f) { return f.role == role; });
    return it == form.fields.end() ? nullptr : &*it;
}

// ---- Forms -------------------------------------------------------------

TEST(RecordForms, EditorFormsByTypeAndCoordinateOrder) {
    struct Case {
        int sc;
        int order;
        const char* title;
        const char* layout;
    };
    // Order 1 puts Easting before Northing. Measured types show their coordinates read-only and
    // end with the computed horizontal distance, coordinate types edit N, E and Z directly, and
    // the unknown type 14 gets no title and no fields.
    const Case cases[] = {
        {LV_SC_SS, 0, "Side Shot", "PtNum N* E* Z* HT HA VA SD Time Code HD*"},
        {LV_SC_SS, 1, "Side Shot", "PtNum E* N* Z* HT HA VA SD Time Code HD*"},
        {LV_SC_CP, 0, "Control Point", "PtNum PtNumId N* E* Z* HT HA VA SD Time Code HD*"},
        {LV_SC_SO, 1, "Stakeout Point", "PtNum OrigPtNum E* N* Z* HT HA VA SD Time Code HD*"},
        {LV_SC_ST, 0, "Station Setup", "PtNum PtNumId HI BSN BSNID Razim TrueAz"},
        {LV_SC_RE, 0, "Resection Coordinates", "PtNum PtNumId N E Z Code"},
        {LV_SC_CC, 1, "Calculated Coordinates", "PtNum PtNumId E N Z Code"},
        {LV_SC_UP, 0, "Uploaded Coordinates", "PtNum PtNumId N E Z Code"},
        {LV_SC_MP, 0, "Manual Input", "PtNum PtNumId N E Z Code"},
        {LV_SC_MC, 0, "Manual Control Pt", "PtNum PtNumId N E Z Code"},
        {LV_SC_UC, 1, "Upload Control Pt", "PtNum PtNumId E N Z Code"},
        {LV_SC_F1, 0, "Face 1", "PtNum HT HA VA SD Time"},
        {LV_SC_F2, 1, "Face 2", "PtNum HT HA VA SD Time"},
        {LV_SC_CO, 0, "Comment", "Notes"},
        {LV_SC_INVALID, 0, "Invalid Record", "Notes"},
        {14, 0, "", ""},
    };
    for (const Case& c : cases) {
        const RecordForm form = editorForm(c.sc, c.order);
        EXPECT_STREQ(form.title.text, c.title) << c.sc;
        EXPECT_EQ(layout(form), c.layout) << c.sc << " order " << c.order;
        EXPECT_EQ(form.note, "") << c.sc;
        // Only comments and invalid records are edited in a text area.
        EXPECT_EQ(form.usesTextArea(), c.sc == LV_SC_CO || c.sc == LV_SC_INVALID) << c.sc;
        // The editor has eleven typed fields and Horiz Dist as the twelfth.
        const auto typed =
            std::count_if(form.fields.begin(), form.fields.end(),
                          [](const FormField& f) { return f.kind != FieldKind::Computed; });
        EXPECT_LE(typed, 11) << c.sc;
    }
}

TEST(RecordForms, FieldKindsAndLimits) {
    struct Case {
        int sc;
        FieldRole role;
        FieldKind kind;
        int limit;
    };
    // Coordinate values allow 13 characters and other values 12; text limits follow the record
    // fields, such as 16 for point names, 12 for the point id, 15 for the backsight id, 33 for
    // codes and 127 for notes. Computed fields carry limit 0.
    const Case cases[] = {
        {LV_SC_SS, FieldRole::PtNum, FieldKind::Text, 16},
        {LV_SC_SS, FieldRole::Northing, FieldKind::Value, 13},
        {LV_SC_SS, FieldRole::HT, FieldKind::Value, 12},
        {LV_SC_SS, FieldRole::HA, FieldKind::Angle, 12},
        {LV_SC_SS, FieldRole::SD, FieldKind::Value, 12},
        {LV_SC_SS, FieldRole::Time, FieldKind::Text, 8},
        {LV_SC_SS, FieldRole::Code, FieldKind::Text, 33},
        {LV_SC_SS, FieldRole::HorizDist, FieldKind::Computed, 0},
        {LV_SC_CP, FieldRole::PtNumId, FieldKind::Text, 12},
        {LV_SC_SO, FieldRole::OrigPtNum, FieldKind::Text, 16},
        {LV_SC_ST, FieldRole::HI, FieldKind::Value, 12},
        {LV_SC_ST, FieldRole::BSN, FieldKind::Text, 16},
        {LV_SC_ST, FieldRole::BSNID, FieldKind::Text, 15},
        {LV_SC_ST, FieldRole::Razim, FieldKind::Angle, 12},
        {LV_SC_ST, FieldRole::TrueAz, FieldKind::Angle, 12},
        {LV_SC_MP, FieldRole::Elev, FieldKind::Value, 13},
        {LV_SC_F1, FieldRole::VA, FieldKind::Angle, 12},
        {LV_SC_CO, FieldRole::Notes, FieldKind::TextArea, 127},
        {LV_SC_INVALID, FieldRole::Notes, FieldKind::TextArea, 127},
    };
    for (const Case& c : cases) {
        const RecordForm form = editorForm(c.sc, 0);
        const FormField* f = find(form, c.role);
        ASSERT_NE(f, nullptr) << c.sc << " " << roleName(c.role);
        EXPECT_EQ(f->kind, c.kind) << c.sc << " " << roleName(c.role);
        EXPECT_EQ(f->limit, c.limit) << c.sc << " " << roleName(c.role);
        // No field takes more than its record field keeps.
        if (c.kind == FieldKind::Text || c.kind == FieldKind::TextArea) {
            // Only text kinds are checked against the record field's capacity; value roles have
            // capacity 0, as a later test shows.
            EXPECT_LE(static_cast<std::size_t>(c.limit), fieldCapacity(c.role));
        }
    }
    // Each form files its labels under its own ids.
    EXPECT_EQ(find(editorForm(LV_SC_SS, 0), FieldRole::HT)->label.id, 61317);
    EXPECT_EQ(find(editorForm(LV_SC_CP, 0), FieldRole::HT)->label.id, 61307);
    EXPECT_EQ(find(editorForm(LV_SC_F2, 0), FieldRole::Time)->label.id, 120);
    EXPECT_STREQ(find(editorForm(LV_SC_ST, 0), FieldRole::Razim)->label.text, "Circle Reading");
}

TEST(RecordForms, DeletedRecordsHaveTheirTitlePrefixed) {
    const RecordForm form = editorForm(LV_SC_SS, 0);
    // Both deleted statuses add the prefix; statuses 0, 1 and 3 are not deleted, while status 2 on
    // an invalid record is, matching what deletedStatus yields further down.
    EXPECT_EQ(editorTitle(form, LV_STATUS_DELETED), "Deleted Side Shot");
    EXPECT_EQ(editorTitle(form, LV_STATUS_DELETED_INCOMPLETE), "Deleted Side Shot");
    for (int status : {0, 1, 3}) {
        EXPECT_EQ(editorTitle(form, status), "Side Shot") << status;
        EXPECT_FALSE(isDeletedStatus(status)) << status;
    }
    EXPECT_EQ(editorTitle(editorForm(LV_SC_INVALID, 0), 2), "Deleted Invalid Record");
}

TEST(RecordForms, EntryFormsWithOptionalFieldsAndNotes) {
    const std::string blueNote = "Note: Fields in blue are optional";
    struct Case {
        int sc;
        int order;
        const char* layout;
        std::string note;
    };
    // Entry forms drop the read-only coordinates and the computed distance of measured types and
    // mark optional fields with "?". Face records leave HT and SD optional, the station gets its
    // own note naming the two accepted combinations, comments get no note and the invalid type
    // gets no fields.
    const Case cases[] = {
        {LV_SC_SS, 0, "PtNum HT HA VA SD Time? Code?", blueNote},
        {LV_SC_CP, 0, "PtNum PtNumId? HT HA VA SD Time? Code?", blueNote},
        {LV_SC_SO, 0, "PtNum OrigPtNum HT HA VA SD Time? Code?", blueNote},
        {LV_SC_ST, 0, "PtNum PtNumId? HI BSN BSNID? Razim TrueAz?",
         "Note: Must fill in either: \nStn Pn, BS Pn, and HI  or \nStn Pn, Circle Reading, and HI"},
        {LV_SC_MP, 0, "PtNum PtNumId? N E Z Code?", blueNote},
        {LV_SC_UC, 1, "PtNum PtNumId? E N Z Code?", blueNote},
        {LV_SC_F1, 0, "PtNum HT? HA VA SD? Time?", blueNote},
        {LV_SC_F2, 0, "PtNum HT? HA VA SD? Time?", blueNote},
        {LV_SC_CO, 0, "Notes", ""},
        {LV_SC_INVALID, 0, "", ""},
    };
    for (const Case& c : cases) {
        const RecordForm form = entryForm(c.sc, c.order);
        EXPECT_EQ(layout(form), c.layout) << c.sc;
        EXPECT_EQ(form.note, c.note) << c.sc;
        // The entry dialog has eight fields.
        EXPECT_LE(form.fields.size(), 8u) << c.sc;
    }
    // The editor marks nothing optional.
    EXPECT_EQ(layout(editorForm(LV_SC_F1, 0)), "PtNum HT HA VA SD Time");
}

TEST(RecordForms, TypeChooserOpensTheEntryFormOfItsType) {
    std::set<int> types;
    // Each choice must open an entry form whose title id matches its own, and its control id must
    // map back to the very same table entry, compared by address.
    for (const TypeChoice& choice : kTypeChoices) {
        const RecordForm form = entryForm(choice.sc, 0);
        EXPECT_EQ(form.title.id, choice.entryTitle.id) << choice.radioText;
        EXPECT_FALSE(form.fields.empty()) << choice.radioText;
        EXPECT_EQ(typeChoice(choice.controlId), &choice);
        types.insert(choice.sc);
    }
    // Equal sizes mean no two choices share a record type.
    EXPECT_EQ(types.size(), kTypeChoices.size());  // every type but the invalid one
    EXPECT_EQ(types.count(LV_SC_INVALID), 0u);
    ASSERT_NE(typeChoice(kPreselectedChoice), nullptr);
    EXPECT_EQ(typeChoice(kPreselectedChoice)->sc, LV_SC_MP);
    // An id that belongs to no choice gives nullptr.
    EXPECT_EQ(typeChoice(1130), nullptr);
    // Of the types checked, only the station ends the entry dialog once it is inserted.
    EXPECT_TRUE(entryEndsAfterInsert(LV_SC_ST));
    EXPECT_FALSE(entryEndsAfterInsert(LV_SC_SS));
    EXPECT_FALSE(entryEndsAfterInsert(LV_SC_CO));
}

// ---- New records and texts ---------------------------------------------

TEST(RecordForms, NewRecordIsEmptyWithUnsetNames) {
    // newRecord marks the three name fields unset with sixteen dashes, leaves the other texts
    // empty and sets every value to LV_NO_VALUE; fieldText shows the dash marker as an empty
    // field, and such a record is not complete.
    const SurveyRecord r = newRecord(LV_SC_SO);
    EXPECT_EQ(r.SC, LV_SC_SO);
    EXPECT_EQ(r.Status, LV_STATUS_ACTIVE);
    EXPECT_STREQ(r.PtNum, "----------------");
    EXPECT_STREQ(r.OrigPtNum, "----------------");
    EXPECT_STREQ(r.BSN, "----------------");
    for (const char* text : {r.PtNumId, r.BSNID, r.Code, r.Notes, r.Time}) {
        EXPECT_STREQ(text, "");
    }
    for (double v :
         {r.HA, r.VA, r.SD, r.Northing, r.Easting, r.Elev, r.HI, r.HT, r.Razim, r.TrueAz}) {
        EXPECT_EQ(v, LV_NO_VALUE);
    }
    // Its fields show empty, and it is not complete.
    for (FieldRole role : {FieldRole::PtNum, FieldRole::OrigPtNum, FieldRole::HA}) {
        EXPECT_EQ(fieldText(r, role), "") << roleName(role);
    }
    EXPECT_FALSE(entryComplete(r));
}

TEST(RecordForms, TextsAreCutToTheirRecordField) {
    struct Case {
        FieldRole role;
        std::string typed;
        std::string stored;
    };
    // Point and backsight names keep 16 characters, PtNumId 12, BSNID 15, Code 33, Time 15 and
    // Notes 127, and longer input is cut. Storing an empty name writes the dash marker back while
    // an empty id stays empty, and bytes above 0x7F are stored unchanged, so the seven-byte name
    // fits whole.
    const std::string name16 = "ABCDEFGHIJKLMNOP";
    const std::string code33(33, 'c');
    const std::string notes127(127, 'n');
    const std::string high = "\xC4\xD6\xDC\x80\xFF";
    const Case cases[] = {
        {FieldRole::PtNum, name16, name16},
        {FieldRole::PtNum, name16 + "QR", name16},
        {FieldRole::PtNum, "", "----------------"},
        {FieldRole::OrigPtNum, "", "----------------"},
        {FieldRole::BSN, name16 + "Z", name16},
        {FieldRole::BSN, "", "----------------"},
        {FieldRole::PtNumId, "", ""},
        {FieldRole::PtNumId, "1234567890123", "123456789012"},
        {FieldRole::BSNID, "1234567890123456", "123456789012345"},
        {FieldRole::Code, code33, code33},
        {FieldRole::Code, code33 + "x", code33},
        {FieldRole::Time, "12:00:00 and more", "12:00:00 and mo"},
        {FieldRole::Notes, notes127, notes127},
        {FieldRole::Notes, notes127 + "tail", notes127},
        {FieldRole::Code, high, high},
        {FieldRole::PtNum, high + "\xE9\xE9", high + "\xE9\xE9"},
    };
    for (const Case& c : cases) {
        SurveyRecord r = newRecord(LV_SC_SS);
        // A long text was there before: nothing of it may remain.
        storeText(r, c.role, std::string(200, '#'));
        storeText(r, c.role, c.typed);
        // The dash marker reads back as an empty text.
        EXPECT_EQ(fieldText(r, c.role), c.stored == "----------------" ? "" : c.stored)
            << roleName(c.role) << " " << c.typed;
        // What is looked up before storing is what is stored.
        if (!c.typed.empty()) {
            EXPECT_EQ(cutToField(c.role, c.typed), c.stored) << roleName(c.role);
        }
        // The field keeps its zero and holds nothing after it.
        const char* field = c.role == FieldRole::PtNum       ? r.PtNum
                            : c.role == FieldRole::OrigPtNum ? r.OrigPtNum
                            : c.role == FieldRole::BSN       ? r.BSN
                            : c.role == FieldRole::PtNumId   ? r.PtNumId
                            : c.role == FieldRole::BSNID     ? r.BSNID
                            : c.role == FieldRole::Code      ? r.Code
                            : c.role == FieldRole::Time      ? r.Time
                                                             : r.Notes;
        // The array holds the capacity plus the terminating zero, and every byte after the stored
        // text up to that size must be zero.
        const std::size_t size = fieldCapacity(c.role) + 1;
        EXPECT_EQ(std::string(field), c.stored) << roleName(c.role);
        EXPECT_TRUE(
            std::all_of(field + c.stored.size(), field + size, [](char ch) { return ch == '\0'; }))
            << roleName(c.role) << " " << c.typed;
    }
}

TEST(RecordForms, TextsAndValuesKeepToTheirRoles) {
    // A text stored into a value role, or a value into a text role, is ignored: the whole record
    // still matches its copy byte for byte.
    SurveyRecord r = newRecord(LV_SC_SS);
    const SurveyRecord before = r;
    storeText(r, FieldRole::HA, "12");
    storeText(r, FieldRole::HorizDist, "12");
    storeValue(r, FieldRole::Code, 5.0);
    EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
    // Value roles have no text capacity, so cutToField returns nothing for them.
    EXPECT_EQ(fieldCapacity(FieldRole::SD), 0u);
    EXPECT_EQ(cutToField(FieldRole::SD, "12"), "");

    storeValue(r, FieldRole::HT, 1.5);
    storeValue(r, FieldRole::Easting, 200.25);
    EXPECT_EQ(r.HT, 1.5);
    EXPECT_EQ(r.Easting, 200.25);
    EXPECT_EQ(fieldValue(r, FieldRole::Easting), 200.25);
    // fieldValue gives LV_NO_VALUE both for an unset value and for a text role.
    EXPECT_EQ(fieldValue(r, FieldRole::Northing), LV_NO_VALUE);
    EXPECT_EQ(fieldValue(r, FieldRole::PtNum), LV_NO_VALUE);
    EXPECT_EQ(fieldText(r, FieldRole::HT), "");  // shown by the value field
}

// ---- Angle text fields -------------------------------------------------

TEST(RecordForms, AngleDisplayHasFiveDecimals) {
    // angleText rounds to five decimals, so 359.595999 becomes 359.59600; negative zero prints
    // without a sign and a missing value prints as an empty string.
    const std::pair<double, const char*> cases[] = {
        {45.30155, "45.30155"}, {0.5, "0.50000"},          {0.0, "0.00000"},  {-0.0, "0.00000"},
        {-12.25, "-12.25000"},  {359.595999, "359.59600"}, {LV_NO_VALUE, ""},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(angleText(value), text) << value;
    }
    SurveyRecord r = newRecord(LV_SC_ST);
    r.Razim = 45.30155;
    EXPECT_EQ(fieldText(r, FieldRole::Razim), "45.30155");
    EXPECT_EQ(fieldText(r, FieldRole::TrueAz), "");
}

TEST(RecordForms, NumericAngleTexts) {
    // A text is an optional sign, digits and at most one point; a lone "-" or "-." reads as 0 so a
    // minus can be typed first, but "+" or "." alone is refused. Exponents, commas, spaces, hex,
    // inf, nan and a second sign or point are refused.
    const std::pair<const char*, double> numeric[] = {
        {"12", 12.0}, {"-12.5", -12.5}, {"+3", 3.0},
        {".5", 0.5},  {"7.", 7.0},      {"-", 0.0},
        {"-.", 0.0},  {"-.25", -0.25},  {"0045.30155", 45.30155},
    };
    for (const auto& [text, value] : numeric) {
        const std::optional<double> read = angleTextValue(text);
        ASSERT_TRUE(read.has_value()) << text;
        EXPECT_DOUBLE_EQ(*read, value) << text;
    }
    for (const char* text : {"", "12x", "x12", ".", "+", "--", "-x", "-5-", "1e5", "1,5", " 5",
                             "5 ", "inf", "nan", "0x10", "+-1", "1.2.3"}) {
        EXPECT_FALSE(angleTextValue(text).has_value()) << '"' << text << '"';
    }
}

TEST(RecordForms, AngleCommitKeepsTheLastAcceptedText) {
    SurveyRecord r = newRecord(LV_SC_SS);
    r.HA = 10.0;
    // previous holds the text the field last accepted; commitAngleText updates it together with
    // HA.
    std::string previous = angleText(r.HA);
    struct Step {
        const char* typed;
        bool accepted;
        double value;
        const char* previousAfter;
    };
    // An accepted text stores its value and becomes the new previous; a refused one leaves both
    // value and previous as they were. An empty text clears the value to LV_NO_VALUE and a lone
    // minus stores 0.
    const Step steps[] = {
        {"1", true, 1.0, "1"},       {"12", true, 12.0, "12"},
        {"12x", false, 12.0, "12"},  // refused: the field shows "12" again
        {"", true, LV_NO_VALUE, ""}, {"a", false, LV_NO_VALUE, ""},
        {"-", true, 0.0, "-"},       {"-3", true, -3.0, "-3"},
        {"-3-", false, -3.0, "-3"},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(commitAngleText(r, FieldRole::HA, s.typed, previous), s.accepted) << s.typed;
        EXPECT_EQ(r.HA, s.value) << s.typed;
        EXPECT_EQ(previous, s.previousAfter) << s.typed;
    }
    // Only the angle fields take the angle rule.
    previous = "x";
    // SD is not an angle role, so the commit is refused without touching the record or previous.
    EXPECT_FALSE(commitAngleText(r, FieldRole::SD, "5", previous));
    EXPECT_EQ(r.SD, LV_NO_VALUE);
    EXPECT_EQ(previous, "x");
}

// The program runs under the user's locale, where the decimal point may be
// a comma; angle texts keep the point.
TEST(RecordForms, AngleTextsIgnoreADecimalCommaLocale) {
    // The locale name is copied into a std::string because the text setlocale returns may be
    // overwritten by the next call.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "no German locale here (set LOCPATH to a folder made by localedef)";
    }
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    // The results are taken while the comma locale is active and only checked after the saved
    // locale is put back.
    const std::string shown = angleText(45.30155);
    const std::optional<double> point = angleTextValue("45.5");
    const std::optional<double> comma = angleTextValue("45,5");
    SurveyRecord r = newRecord(LV_SC_SS);
    r.HT = 1.5;
    // Cell 2 of a row holds HT, shown with four decimals by a default DistanceText and still with
    // a point.
    const std::string height = rowCells(r, DistanceText())[2];
    std::setlocale(LC_ALL, saved.c_str());

    EXPECT_EQ(shown, "45.30155");
    ASSERT_TRUE(point.has_value());
    EXPECT_EQ(*point, 45.5);
    EXPECT_FALSE(comma.has_value());
    EXPECT_EQ(height, "1.5000");
}

TEST(RecordForms, HorizontalDistanceFromSlopeDistanceAndVerticalAngle) {
    struct Case {
        char unit;
        double sd;
        double va;
        std::optional<double> hd;
    };
    // VA is read in packed degrees and minutes, so 30.3 is 30 degrees 30 minutes, or 30.5 decimal
    // degrees. The result is the slope distance times the sine of the angle, taken as positive:
    // -30 gives 50 and 270 gives 100. With unit 'G', 100 is a right angle, so 50 stays 50. A
    // missing SD or VA gives no result.
    const Case cases[] = {
        {'D', 100.0, 90.0, 100.0},
        {'D', 100.0, 30.3,
         100.0 * std::sin(30.5 * std::numbers::pi / 180.0)},  // 30 deg 30 min, packed
        {'D', 100.0, -30.0, 50.0},                            // never negative
        {'D', 100.0, 270.0, 100.0},
        {'G', 50.0, 100.0, 50.0},
        {'D', LV_NO_VALUE, 90.0, std::nullopt},
        {'D', 100.0, LV_NO_VALUE, std::nullopt},
    };
    for (const Case& c : cases) {
        SurveyRecord r = newRecord(LV_SC_SS);
        r.SD = c.sd;
        r.VA = c.va;
        const std::optional<double> hd = horizontalDistance(r, c.unit);
        ASSERT_EQ(hd.has_value(), c.hd.has_value()) << c.unit << " " << c.sd << " " << c.va;
        if (hd) {
            EXPECT_NEAR(*hd, *c.hd, 1e-9) << c.unit << " " << c.sd << " " << c.va;
        }
    }
}

TEST(RecordForms, TimestampOfANewMeasurement) {
    std::tm t{};
    t.tm_hour = 7;
    t.tm_min = 5;
    t.tm_sec = 9;
    // Each part is zero-padded to two digits.
    EXPECT_EQ(timestampText(t), "07:05:09");
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_sec = 58;
    EXPECT_EQ(timestampText(t), "23:59:58");
}

TEST(RecordForms, InvalidRecordTextInTheEditor) {
    struct Case {
        int sc;
        const char* notes;
        bool stripped;
        const char* shown;  // after stripWrittenInvalidLine
        bool taken;
        const char* reread;  // after takeLineAfterInvalidPrefix on the original
    };
    // stripWrittenInvalidLine removes "CO,Invalid Record: " only when an invalid record's notes
    // begin with it. takeLineAfterInvalidPrefix keeps what follows "Invalid Record: " wherever it
    // stands, so "XX CO,Invalid Record: y" gives "y". A comment record is left alone by both.
    const Case cases[] = {
        {LV_SC_INVALID, "CO,Invalid Record: SS,1,2", true, "SS,1,2", true, "SS,1,2"},
        {LV_SC_INVALID, "Invalid Record: SS,1", false, "Invalid Record: SS,1", true, "SS,1"},
        {LV_SC_INVALID, "XX CO,Invalid Record: y", false, "XX CO,Invalid Record: y", true, "y"},
        {LV_SC_INVALID, "SS,1,2", false, "SS,1,2", false, "SS,1,2"},
        {LV_SC_CO, "CO,Invalid Record: z", false, "CO,Invalid Record: z", false,
         "CO,Invalid Record: z"},
    };
    for (const Case& c : cases) {
        SurveyRecord r = newRecord(c.sc);
        put(r.Notes, c.notes);
        // Each function gets its own copy of the original notes.
        SurveyRecord other = r;
        EXPECT_EQ(stripWrittenInvalidLine(r), c.stripped) << c.notes;
        EXPECT_STREQ(r.Notes, c.shown) << c.notes;
        EXPECT_EQ(takeLineAfterInvalidPrefix(other), c.taken) << c.notes;
        EXPECT_STREQ(other.Notes, c.reread) << c.notes;
    }
}

// ---- Completeness ------------------------------------------------------

SurveyRecord complete(int sc) {
    // Fills every name, sets every value to 1.0 and writes notes, so each case below removes only
    // what it tests.
    SurveyRecord r = newRecord(sc);
    storeText(r, FieldRole::PtNum, "P1");
    storeText(r, FieldRole::OrigPtNum, "D1");
    storeText(r, FieldRole::BSN, "BS");
    for (double* v : {&r.HA, &r.VA, &r.SD, &r.Northing, &r.Easting, &r.Elev, &r.HI, &r.HT, &r.Razim,
                      &r.TrueAz}) {
        *v = 1.0;
    }
    put(r.Notes, "text");
    return r;
}

TEST(RecordForms, PendingRecordCheckNamesWhatIsMissing) {
    struct Case {
        const char* what;
        int sc;
        void (*change)(SurveyRecord&);
        int message;  // 0: complete
    };
    // The message id names what the type needs. A station needs its name, HI and either a
    // backsight name or a circle reading. A side shot needs HT, where 0 counts as given, and SD; a
    // name zeroed outright, as a file may leave it, counts as missing like the dash marker. Face
    // records do without SD and HT, control points without coordinates, and comments, invalid
    // records and the unknown type are not reported here.
    const Case cases[] = {
        {"station", LV_SC_ST, [](SurveyRecord&) {}, 0},
        {"station without backsight, with circle reading", LV_SC_ST,
         [](SurveyRecord& r) { storeText(r, FieldRole::BSN, ""); }, 0},
        {"station with backsight, without circle reading", LV_SC_ST,
         [](SurveyRecord& r) { r.Razim = LV_NO_VALUE; }, 0},
        {"station with neither", LV_SC_ST,
         [](SurveyRecord& r) {
             storeText(r, FieldRole::BSN, "");
             r.Razim = LV_NO_VALUE;
         },
         61375},
        {"station without HI", LV_SC_ST, [](SurveyRecord& r) { r.HI = LV_NO_VALUE; }, 61375},
        {"station without name", LV_SC_ST,
         [](SurveyRecord& r) { storeText(r, FieldRole::PtNum, ""); }, 61375},
        {"side shot", LV_SC_SS, [](SurveyRecord&) {}, 0},
        {"side shot with zero HT", LV_SC_SS, [](SurveyRecord& r) { r.HT = 0.0; }, 0},
        {"side shot without SD", LV_SC_SS, [](SurveyRecord& r) { r.SD = LV_NO_VALUE; }, 61376},
        {"side shot without HT", LV_SC_SS, [](SurveyRecord& r) { r.HT = LV_NO_VALUE; }, 61376},
        {"side shot with an empty name from a file", LV_SC_SS,
         [](SurveyRecord& r) { std::memset(r.PtNum, 0, sizeof r.PtNum); }, 61376},
        {"control point without VA", LV_SC_CP, [](SurveyRecord& r) { r.VA = LV_NO_VALUE; }, 61377},
        {"control point without coordinates", LV_SC_CP,
         [](SurveyRecord& r) { r.Northing = r.Easting = r.Elev = LV_NO_VALUE; }, 0},
        {"stakeout", LV_SC_SO, [](SurveyRecord&) {}, 0},
        {"stakeout without design point", LV_SC_SO,
         [](SurveyRecord& r) { storeText(r, FieldRole::OrigPtNum, ""); }, 61374},
        {"stakeout without HT", LV_SC_SO, [](SurveyRecord& r) { r.HT = LV_NO_VALUE; }, 61374},
        {"face 1 without SD and HT", LV_SC_F1, [](SurveyRecord& r) { r.SD = r.HT = LV_NO_VALUE; },
         0},
        {"face 2 without HA", LV_SC_F2, [](SurveyRecord& r) { r.HA = LV_NO_VALUE; }, 61378},
        {"face 1 without name", LV_SC_F1,
         [](SurveyRecord& r) { storeText(r, FieldRole::PtNum, ""); }, 61378},
        {"comment without text", LV_SC_CO, [](SurveyRecord& r) { put(r.Notes, ""); }, 0},
        {"invalid record", LV_SC_INVALID, [](SurveyRecord& r) { put(r.Notes, ""); }, 0},
        {"unknown type", 14, [](SurveyRecord& r) { r.HA = LV_NO_VALUE; }, 0},
    };
    for (const Case& c : cases) {
        SurveyRecord r = complete(c.sc);
        c.change(r);
        const std::optional<Text> missing = missingFields(r);
        EXPECT_EQ(missing ? missing->id : 0, c.message) << c.what;
    }
    // Every coordinate type needs its name, N, E and Z.
    for (int sc : {LV_SC_RE, LV_SC_CC, LV_SC_UP, LV_SC_MP, LV_SC_MC, LV_SC_UC}) {
        EXPECT_FALSE(missingFields(complete(sc)).has_value()) << sc;
        for (double SurveyRecord::*field :
             {&SurveyRecord::Northing, &SurveyRecord::Easting, &SurveyRecord::Elev}) {
            SurveyRecord r = complete(sc);
            r.*field = LV_NO_VALUE;
            const std::optional<Text> missing = missingFields(r);
            ASSERT_TRUE(missing.has_value()) << sc;
            EXPECT_EQ(missing->id, 61373) << sc;
        }
        SurveyRecord r = complete(sc);
        r.HT = r.HA = r.SD = LV_NO_VALUE;  // not carried by coordinates
        EXPECT_FALSE(missingFields(r).has_value()) << sc;
    }
}

TEST(RecordForms, IncompleteMessagesAsShown) {
    SurveyRecord r = complete(LV_SC_SS);
    r.SD = LV_NO_VALUE;
    const std::optional<Text> missing = missingFields(r);
    ASSERT_TRUE(missing.has_value());
    // incompleteMessage puts the general sentence in front of the type's own text.
    EXPECT_EQ(incompleteMessage(*missing),
              "All the required fields for this record are not complete.Sideshot records "
              "require the Point Name, HT, SD, HA and VA fields to be filled with data.");

    r = complete(LV_SC_F1);
    r.VA = LV_NO_VALUE;
    EXPECT_STREQ(missingFields(r)->text,
                 "Face 1, Face 2 records require the Point Name, SD, HA and VA fields to be  "
                 "filled with data.");
    r = complete(LV_SC_ST);
    r.HI = LV_NO_VALUE;
    EXPECT_STREQ(missingFields(r)->text,
                 "Station setup records require one of the following combinations of fields "
                 "to be filled in:\n Either Occupied Pt Num, BS Pt Num and HI or\n Occupied Pt "
                 "Num, HI and Ref Azimuth.");

    // entryIncompleteMessage takes no record and returns one general text.
    EXPECT_EQ(entryIncompleteMessage(),
              "All the required fields for this record are not complete.  Fields in black must "
              "be filled in with data before continuing.");
}

TEST(RecordForms, EntryDialogInsertsCompleteRecordsOnly) {
    SurveyRecord comment = newRecord(LV_SC_CO);
    // A comment is complete once it has notes; an invalid record is complete as created.
    EXPECT_FALSE(entryComplete(comment));
    storeText(comment, FieldRole::Notes, "Benchmark found");
    EXPECT_TRUE(entryComplete(comment));

    EXPECT_TRUE(entryComplete(newRecord(LV_SC_INVALID)));

    SurveyRecord shot = newRecord(LV_SC_SS);
    storeText(shot, FieldRole::PtNum, "100");
    std::string previous;
    for (FieldRole angle : {FieldRole::HA, FieldRole::VA}) {
        // Both angles go through the angle commit, as the entry form stores them; Time and Code
        // stay empty because they are optional.
        ASSERT_TRUE(commitAngleText(shot, angle, "90.0000", previous));
    }
    storeValue(shot, FieldRole::SD, 12.5);
    EXPECT_FALSE(entryComplete(shot));  // HT is not optional
    storeValue(shot, FieldRole::HT, 1.5);
    EXPECT_TRUE(entryComplete(shot));
}

TEST(RecordForms, NameRecheckAndZeroOnLeaving) {
    SurveyRecord r = complete(LV_SC_SS);
    // A name recheck is asked for active records of the side shot, control, stakeout and
    // coordinate types, but not for comments, stations, face records or invalid ones.
    EXPECT_TRUE(rechecksName(r));
    for (int sc :
         {LV_SC_CP, LV_SC_SO, LV_SC_RE, LV_SC_CC, LV_SC_UP, LV_SC_MP, LV_SC_MC, LV_SC_UC}) {
        EXPECT_TRUE(rechecksName(complete(sc))) << sc;
    }
    for (int sc : {LV_SC_CO, LV_SC_ST, LV_SC_F1, LV_SC_F2, LV_SC_INVALID}) {
        EXPECT_FALSE(rechecksName(complete(sc))) << sc;
    }
    // Statuses 1 through 4 turn the recheck off even for a side shot.
    for (int status : {1, 2, 3, 4}) {
        r.Status = status;
        EXPECT_FALSE(rechecksName(r)) << status;
    }

    // zeroWhenLeftEmpty holds for a station's HI and for the HT of side shots, control and
    // stakeout points, and not for a station's HT, a face record's HT, SD or elevation.
    const std::tuple<int, FieldRole, bool> zero[] = {
        {LV_SC_ST, FieldRole::HI, true},  {LV_SC_ST, FieldRole::HT, false},
        {LV_SC_SS, FieldRole::HT, true},  {LV_SC_CP, FieldRole::HT, true},
        {LV_SC_SO, FieldRole::HT, true},  {LV_SC_F1, FieldRole::HT, false},
        {LV_SC_SS, FieldRole::SD, false}, {LV_SC_MP, FieldRole::Elev, false},
    };
    for (const auto& [sc, role, expected] : zero) {
        EXPECT_EQ(zeroWhenLeftEmpty(sc, role), expected) << sc << " " << roleName(role);
    }
}

// ---- Keys --------------------------------------------------------------

TEST(RecordForms, KeysMoveBetweenFields) {
    using K = KeyAction::Kind;
    struct Case {
        int current;
        int count;
        FieldKey key;
        K editorKind;
        int editorField;
        K entryKind;
        int entryField;
    };
    // Up from the first field wraps to the last and Down from the last wraps to the first; Tab and
    // Enter move to the next. Enter on the last field wraps to the first in the editor but asks
    // the entry dialog to insert, reporting the current field. A single field has nowhere to move,
    // and an empty form or a current field outside it gives None with field -1.
    const Case cases[] = {
        {0, 3, FieldKey::Up, K::Focus, 2, K::Focus, 2},
        {1, 3, FieldKey::Up, K::Focus, 0, K::Focus, 0},
        {2, 3, FieldKey::Down, K::Focus, 0, K::Focus, 0},
        {1, 3, FieldKey::Tab, K::Focus, 2, K::Focus, 2},
        {0, 3, FieldKey::Enter, K::Focus, 1, K::Focus, 1},
        {2, 3, FieldKey::Enter, K::Focus, 0, K::Insert, 2},
        {0, 1, FieldKey::Down, K::None, -1, K::None, -1},
        {0, 1, FieldKey::Enter, K::None, -1, K::Insert, 0},
        {0, 0, FieldKey::Enter, K::None, -1, K::None, -1},
        {-1, 3, FieldKey::Tab, K::None, -1, K::None, -1},
        {5, 3, FieldKey::Up, K::None, -1, K::None, -1},
    };
    for (const Case& c : cases) {
        const KeyAction editor = editorKey(c.current, c.count, c.key, false);
        EXPECT_EQ(editor.kind, c.editorKind) << c.current << "/" << c.count;
        EXPECT_EQ(editor.field, c.editorField) << c.current << "/" << c.count;
        const KeyAction entry = entryKey(c.current, c.count, c.key);
        EXPECT_EQ(entry.kind, c.entryKind) << c.current << "/" << c.count;
        EXPECT_EQ(entry.field, c.entryField) << c.current << "/" << c.count;
    }
    // Enter in the editor's text area reads the line again; the other keys
    // have nowhere to go.
    EXPECT_EQ(editorKey(0, 1, FieldKey::Enter, true).kind, K::Commit);
    EXPECT_EQ(editorKey(0, 1, FieldKey::Up, true).kind, K::None);

    EXPECT_TRUE(entryInsertAllowed(std::nullopt, 7));
    EXPECT_TRUE(entryInsertAllowed(6, 7));
    EXPECT_FALSE(entryInsertAllowed(0, 7));
}

// ---- Inserting and deleting --------------------------------------------

// A job in a core slot, deleted again whatever happens.
class CoreJob {
  public:
    // Remembers whether the job was created, so a test can stop at once through ok() instead of
    // inserting into a missing job.
    CoreJob() {
        int err = 0;
        CreateJob(kSlot, &err);
        m_ok = err == 0;
    }
    ~CoreJob() {
        int err = 0;
        DeleteTheJob(kSlot, &err);
    }
    // Copying is disabled so slot 0 is deleted only once, by the one object that created it.
    CoreJob(const CoreJob&) = delete;
    CoreJob& operator=(const CoreJob&) = delete;
    bool ok() const { return m_ok; }
    bool insert(const SurveyRecord& r, int position) {
        int err = 0;
        InsertRecIntoCont(&r, kSlot, position, &err);
        // Only successful inserts count, so count() stays the job's record count and a valid
        // append position.
        m_count += err == 0 ? 1 : 0;
        return err == 0;
    }
    int count() const { return m_count; }
    // Rows are counted from 1, so row r reads record r - 1 into a zeroed record.
    std::string nameAtRow(int row) const {
        SurveyRecord r;
        std::memset(&r, 0, sizeof r);
        GetDataFromCont(kSlot, row - 1, &r);
        return r.PtNum;
    }

  private:
    static constexpr int kSlot = 0;
    bool m_ok = false;
    int m_count = 0;
};

SurveyRecord named(int sc, const std::string& name) {
    SurveyRecord r = newRecord(sc);
    storeText(r, FieldRole::PtNum, name);
    return r;
}

TEST(RecordForms, ThreeSideShotsInOneRunFollowEachOther) {
    CoreJob job;
    ASSERT_TRUE(job.ok());
    for (int i = 1; i <= 8; ++i) {
        ASSERT_TRUE(job.insert(named(LV_SC_MP, "R" + std::to_string(i)), job.count()));
    }
    // Row 5 is current, so the first insert goes to position 4, before R5, and each later insert
    // of the run goes after the row just inserted, keeping S1 to S3 together.
    int currentRow = 5;
    bool insertedInRun = false;  // cleared by the type chooser's OK
    std::vector<int> rows;
    for (const char* shot : {"S1", "S2", "S3"}) {
        const int position =
            insertPosition(InsertMode::Insert, insertedInRun, currentRow, job.count());
        ASSERT_TRUE(job.insert(named(LV_SC_SS, shot), position));
        // The row of the record just inserted becomes current, as the dialog would show it.
        currentRow = position + 1;
        insertedInRun = true;
        rows.push_back(currentRow);
    }
    EXPECT_EQ(rows, (std::vector<int>{5, 6, 7}));
    const std::vector<std::string> expected = {"R1", "R2", "R3", "R4", "S1", "S2",
                                               "S3", "R5", "R6", "R7", "R8"};
    for (int row = 1; row <= job.count(); ++row) {
        EXPECT_EQ(job.nameAtRow(row), expected[static_cast<std::size_t>(row - 1)]) << row;
    }

    // Appending puts a record at the end, whatever row is current.
    const int position = insertPosition(InsertMode::Append, true, 2, job.count());
    EXPECT_EQ(position, 11);
    ASSERT_TRUE(job.insert(named(LV_SC_CC, "A1"), position));
    EXPECT_EQ(job.nameAtRow(12), "A1");
}

TEST(RecordForms, InsertPositionStaysInsideTheJob) {
    struct Case {
        InsertMode mode;
        bool insertedInRun;
        int currentRow;
        int count;
        int position;
    };
    // Outside a run, Insert goes before the current row, at currentRow - 1; inside a run it goes
    // after it, at currentRow. The result is capped at the count, so row 9 of 4 gives 4, and
    // Append gives the count.
    const Case cases[] = {
        {InsertMode::Insert, false, 1, 4, 0}, {InsertMode::Insert, true, 1, 4, 1},
        {InsertMode::Insert, false, 4, 4, 3}, {InsertMode::Insert, true, 4, 4, 4},
        {InsertMode::Insert, false, 0, 0, 0},  // an empty job has no current row
        {InsertMode::Insert, true, 9, 4, 4},  {InsertMode::Append, false, 1, 4, 4},
        {InsertMode::Append, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(insertPosition(c.mode, c.insertedInRun, c.currentRow, c.count), c.position)
            << c.currentRow << "/" << c.count;
    }
}

TEST(RecordForms, DeleteAndUndeleteStatuses) {
    struct Case {
        int status;
        int deleted;
        int undeleted;  // of the deleted status
    };
    // Active, invalid and deleted records get status 2 when deleted and incomplete ones 4;
    // undeleting turns 2 into 0 and 4 into 3. Status 7 is not known and passes both ways
    // unchanged, and undeleting a status that is not deleted leaves it as it is.
    const Case cases[] = {
        {LV_STATUS_ACTIVE, 2, 0},
        {LV_STATUS_INVALID, 2, 0},
        {LV_STATUS_DELETED, 2, 0},
        {LV_STATUS_INCOMPLETE, 4, 3},
        {LV_STATUS_DELETED_INCOMPLETE, 4, 3},
        {7, 7, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(deletedStatus(c.status), c.deleted) << c.status;
        EXPECT_EQ(undeletedStatus(deletedStatus(c.status)), c.undeleted) << c.status;
    }
    EXPECT_EQ(undeletedStatus(LV_STATUS_ACTIVE), LV_STATUS_ACTIVE);
    EXPECT_EQ(undeletedStatus(LV_STATUS_INCOMPLETE), LV_STATUS_INCOMPLETE);

    // A deleted comment is drawn at once in the deleted style, and by its
    // status at the next fill.
    SurveyRecord comment = newRecord(LV_SC_CO);
    comment.Status = deletedStatus(comment.Status);
    EXPECT_EQ(rowStyle(comment.SC, comment.Status, kStyleOnDelete), 3);
}

}  // namespace
}  // namespace linvale::frontend
