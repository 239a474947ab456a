/*
 * Tests the pure rules behind the settings dialogs. These are the forced coefficient text, the map
 * projection factor check, the comparison of job settings, the parsing of export text height and
 * decimal places, and the field format model that moves fields between a selected list and an
 * options list. Each rule is driven by a table of inputs and expected results, and SCOPED_TRACE
 * names the failing row. The last fixture gives the profile its own pair of hive files, so storing
 * field formats can be read back without touching any other settings.
 */
#include "linvale/frontend/settings_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linvale/test/job_settings.h"
#include "linvale/test/scratch.h"

namespace linvale::frontend {
namespace {

using Names = std::vector<std::string>;

// Each row gives the typed text, the text the forcing must give back and whether it reported a
// change. For example "12345678" becomes "0.345": the first character is forced to 0, the second
// to the point, and everything after the fifth character is cut off.
TEST(CoefficientText, IsForcedIntoTheFormZeroPointDigits) {
    struct Case {
        std::string_view typed;
        std::string_view text;
        bool changed;
    };
    const Case cases[] = {
        {"", "", false},           {"0", "0", false},
        {"0.", "0.", false},       {"0.13", "0.13", false},
        {"0.132", "0.132", false}, {"1.5", "0.5", true},  // the first character must be 0
        {"0.1325", "0.132", true},                        // the sixth goes
        {"0,2", "0.2", true},                             // the second must be the point
        {"5", "0", true},          {".", "0", true},
        {"0.1a3", "0.103", true},  // a later non-digit becomes 0
        {"0.-12", "0.012", true},  {"12345678", "0.345", true},
    };
    // Feeding every result back in checks that forcing is idempotent, so the text a dialog shows
    // never changes again on the next keystroke.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const CoefficientText forced = forceCoefficientText(c.typed);
        EXPECT_EQ(forced.text, c.text);
        EXPECT_EQ(forced.changed, c.changed);
        // Forcing a forced text changes nothing.
        EXPECT_FALSE(forceCoefficientText(forced.text).changed);
    }
    // The value is read from forced text only; an empty text or one that ends in the point counts
    // as zero.
    EXPECT_DOUBLE_EQ(coefficientValue("0.132"), 0.132);
    EXPECT_DOUBLE_EQ(coefficientValue("0.2"), 0.2);
    EXPECT_DOUBLE_EQ(coefficientValue("0."), 0.0);
    EXPECT_DOUBLE_EQ(coefficientValue(""), 0.0);
}

// The numeric form is checked whether the projection is on or off, so "abc" and "" are refused
// with it off. The 0.999 to 1.001 range applies only when it is on, which is why "25" is accepted
// with it off. Exponents and leading spaces are refused as not numeric.
TEST(MapFactor, NumericThenWithinRangeWhenMapProjectionIsOn) {
    struct Case {
        std::string_view text;
        bool on;
        int refusal;  // message id, 0 when accepted
        double value;
    };
    const Case cases[] = {
        {"1.00000000", true, 0, 1.0}, {"0.999", true, 0, 0.999},  // both ends belong to the range
        {"1.001", true, 0, 1.001},    {"0.99961234", true, 0, 0.99961234},
        {"1.0015", true, 149, 0},     {"0.9989", true, 149, 0},
        {"-1", true, 149, 0},         {"1.0015", false, 0, 1.0015},  // off: kept, not used
        {"25", false, 0, 25.0},       {"", true, 61367, 0},
        {"", false, 61367, 0},        {"abc", false, 61367, 0},
        {"1.0.0", true, 61367, 0},    {"1e0", true, 61367, 0},
        {" 1.0", true, 61367, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.on ? " on" : " off"));
        const MapFactorCheck check = checkMapFactor(c.text, c.on);
        // A refusal id of 0 means accepted; any other id is a message id and means there is no
        // value.
        EXPECT_EQ(check.refusal.id, c.refusal);
        EXPECT_EQ(check.value.has_value(), c.refusal == 0);
        // An accepted factor carries its parsed value and an empty message.
        if (check.value) {
            EXPECT_DOUBLE_EQ(*check.value, c.value);
            EXPECT_TRUE(check.refusal.view().empty());
        }
    }
    // The format refusal and the range refusal carry different message texts, checked here word
    // for word.
    EXPECT_EQ(checkMapFactor("x", true).refusal.view(), "Invalid value for Map Projection Factor.");
    EXPECT_EQ(checkMapFactor("2", true).refusal.view(),
              "Invalid Map Projection Factor. Value must be within the range of 0.999 to 1.001.");
}

// Each row changes one field of a copy of the base and compares it in both directions, so
// jobSettingsChanged must be symmetric. A change to scale_factor as small as 1e-9 must count.
// Units, temperature and pressure unit must never count as a change.
TEST(JobSettingsComparison, NineSettingsCountTheUnitsAndWeatherDoNot) {
    const JobSettings base = test::metreDegrees();
    // Identical settings compare as unchanged; this is the baseline every row below is measured
    // against.
    EXPECT_FALSE(jobSettingsChanged(base, base));
    struct Case {
        const char* name;
        void (*change)(JobSettings&);
        bool counts;
    };
    const Case cases[] = {
        {"zero_va", [](JobSettings& s) { s.zero_va = 3; }, true},
        {"scale_factor", [](JobSettings& s) { s.scale_factor += 1e-9; }, true},
        {"scale_adjust", [](JobSettings& s) { s.scale_adjust = !s.scale_adjust; }, true},
        {"cr_coefficient", [](JobSettings& s) { s.cr_coefficient = 0.2; }, true},
        {"cr_adjust", [](JobSettings& s) { s.cr_adjust = !s.cr_adjust; }, true},
        {"sea_level_adjust", [](JobSettings& s) { s.sea_level_adjust = !s.sea_level_adjust; },
         true},
        {"coord_order", [](JobSettings& s) { s.coord_order = 1 - s.coord_order; }, true},
        {"ha_raw_data", [](JobSettings& s) { s.ha_raw_data = 1 - s.ha_raw_data; }, true},
        {"zero_azimuth", [](JobSettings& s) { s.zero_azimuth = 1 - s.zero_azimuth; }, true},
        {"dist_unit", [](JobSettings& s) { s.dist_unit = 'F'; }, false},
        {"angle_unit", [](JobSettings& s) { s.angle_unit = 'G'; }, false},
        {"temperature", [](JobSettings& s) { s.temperature = 30; }, false},
        {"pressure_unit", [](JobSettings& s) { s.pressure_unit = 2; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobSettings changed = base;
        c.change(changed);
        EXPECT_EQ(jobSettingsChanged(base, changed), c.counts);
        EXPECT_EQ(jobSettingsChanged(changed, base), c.counts);
    }
}

// A text height must parse as a positive decimal, and a leading point is allowed. Zero is refused,
// because no text would be seen at that height; so are negatives, a lone minus sign and a comma
// decimal.
TEST(ExportOptionRules, TextHeightAndDecimalPlaces) {
    struct Height {
        std::string_view text;
        std::optional<double> value;
    };
    const Height heights[] = {
        {"1.0000", 1.0},          {"2.5", 2.5},         {"0.001", 0.001},    {".5", 0.5},
        {"abc", std::nullopt},    {"", std::nullopt},   {"0", std::nullopt},  // no text would be
                                                                              // seen
        {"0.0000", std::nullopt}, {"-1", std::nullopt}, {"-", std::nullopt}, {"1,5", std::nullopt},
    };
    for (const Height& h : heights) {
        SCOPED_TRACE(h.text);
        EXPECT_EQ(textHeightValue(h.text), h.value);
    }
    // Builds the one-character texts "1" to "9", each of which must give its own digit.
    for (int digit = 1; digit <= 9; ++digit) {
        EXPECT_EQ(decimalPlacesValue(std::string(1, char('0' + digit))), digit);
    }
    // Decimal places are exactly one digit from 1 to 9; zero, two digits and any surrounding space
    // are refused.
    for (std::string_view refused : {"0", "", "a", "10", "-1", " 4", "4 "}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(decimalPlacesValue(refused), std::nullopt);
    }
}

// ---- The field format dialog's lists ---------------------------------------

TEST(FieldFormatModel, OpensWithTheDefinitionSplitIntoItsLists) {
    // Each row gives the mode and the stored text, then the lists, the delimiter and the rebuilt
    // text the model must show. Field names match without regard to case ("ptname" gives
    // "PtName"). Options keep a fixed order and drop fields already selected, except Blank, which
    // stays offered. In a RaptorB upload '|' is read as kTab, and a single field has no delimiter,
    // so it gives kNone.
    struct Case {
        FieldMode mode;
        std::string_view text;
        Names selected;
        Names options;
        int delimiter;
        std::string_view shown;
    };
    const Case cases[] = {
        {FieldMode::Export,
         "PtName,N,E,Z,Code",
         {"PtName", "N", "E", "Z", "Code"},
         {"Blank", "PtNameID"},
         FieldFormatModel::kComma,
         "PtName,N,E,Z,Code"},
        {FieldMode::Import,
         "PtName Blank N E",
         {"PtName", "Blank", "N", "E"},
         {"Blank", "PtNameID", "Z", "Code"},
         FieldFormatModel::kSpace,
         "PtName Blank N E"},
        // Space outside the import: no Blank on either side.
        {FieldMode::Export,
         "PtName Blank N E",
         {"PtName", "N", "E"},
         {"PtNameID", "Z", "Code"},
         FieldFormatModel::kSpace,
         "PtName N E"},
        {FieldMode::RaptorBUpload,
         "ptname|n|e",
         {"PtName", "N", "E"},
         {"Blank", "PtNameID", "Z", "Code"},
         FieldFormatModel::kTab,
         "PtName|N|E"},
        {FieldMode::Import,
         "Code",
         {"Code"},
         {"Blank", "PtName", "PtNameID", "N", "E", "Z"},
         FieldFormatModel::kNone,
         "Code"},
        {FieldMode::Import,
         "Blank,Blank,N",
         {"Blank", "Blank", "N"},
         {"Blank", "PtName", "PtNameID", "E", "Z", "Code"},
         FieldFormatModel::kComma,
         "Blank,Blank,N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const FieldFormatModel model(c.mode, c.text);
        EXPECT_EQ(model.selected(), c.selected);
        EXPECT_EQ(model.options(), c.options);
        EXPECT_EQ(model.delimiter(), c.delimiter);
        EXPECT_EQ(model.text(), c.shown);
    }
}

// add takes an option index and a selected position, with -1 meaning append, and returns the new
// selected position. Here options are Blank, PtNameID, Z and Code, so add(3, -1) appends Code at
// position 3.
TEST(FieldFormatModel, MovesFieldsBetweenTheListsAndRebuildsTheText) {
    FieldFormatModel model(FieldMode::Export, "PtName,N,E");
    ASSERT_EQ(model.options(), (Names{"Blank", "PtNameID", "Z", "Code"}));
    // "->" with nothing selected appends; with an entry selected, inserts
    // before it.
    EXPECT_EQ(model.add(3, -1), 3);  // Code
    EXPECT_EQ(model.add(1, 1), 1);   // PtNameID before N
    // An empty refusal from rebuild means the text was rebuilt from the selected list.
    EXPECT_TRUE(model.rebuild().view().empty());
    EXPECT_EQ(model.text(), "PtName,PtNameID,N,E,Code");
    EXPECT_EQ(model.options(), (Names{"Blank", "Z"}));
    // Blank may be used any number of times and stays offered.
    EXPECT_EQ(model.add(0, 0), 0);
    // A position past the end appends: seven entries now, so the second Blank lands at 6.
    EXPECT_EQ(model.add(0, 99), 6);
    model.rebuild();
    EXPECT_EQ(model.text(), "Blank,PtName,PtNameID,N,E,Code,Blank");
    EXPECT_EQ(model.options(), (Names{"Blank", "Z"}));
    // "<-": a field returns to its place among the options, Blank does not.
    EXPECT_EQ(model.remove(0), 0);
    EXPECT_EQ(model.remove(1), 1);  // PtNameID
    EXPECT_EQ(model.options(), (Names{"Blank", "PtNameID", "Z"}));
    // Moving keeps the field selected (the new place is returned) and stops
    // at the ends.
    EXPECT_EQ(model.moveUp(0), -1);
    EXPECT_EQ(model.moveDown(4), -1);
    // Selected is now N? no: PtName, N, E, Code, Blank; moveDown(0) swaps the first two, and
    // moveUp(3) lifts Code above E, giving N, PtName, Code, E, Blank.
    EXPECT_EQ(model.moveDown(0), 1);
    EXPECT_EQ(model.moveUp(3), 2);
    model.rebuild();
    EXPECT_EQ(model.text(), "N,PtName,Code,E,Blank");
    // Out-of-range positions change nothing.
    EXPECT_EQ(model.add(7, -1), -1);
    EXPECT_EQ(model.remove(5), -1);
    EXPECT_EQ(model.remove(-1), -1);
    // The kTab delimiter is written as '|', as the RaptorB upload text above also shows.
    model.setDelimiter(FieldFormatModel::kTab);
    model.rebuild();
    EXPECT_EQ(model.text(), "N|PtName|Code|E|Blank");
}

TEST(FieldFormatModel, SpaceOutsideTheImportRemovesEveryBlank) {
    // Outside the import, choosing space drops every Blank from the selected list and from the
    // options. Switching to another delimiter offers Blank again.
    for (FieldMode mode : {FieldMode::Export, FieldMode::RaptorBUpload, FieldMode::PlainUpload}) {
        FieldFormatModel model(mode, "Blank,PtName,Blank,N,E,Blank");
        model.setDelimiter(FieldFormatModel::kSpace);
        EXPECT_EQ(model.selected(), (Names{"PtName", "N", "E"}));
        EXPECT_EQ(model.options(), (Names{"PtNameID", "Z", "Code"}));
        model.rebuild();
        EXPECT_EQ(model.text(), "PtName N E");
        // Another delimiter offers Blank again.
        model.setDelimiter(FieldFormatModel::kComma);
        EXPECT_EQ(model.options(), (Names{"Blank", "PtNameID", "Z", "Code"}));
    }
    // The import keeps its Blanks under a space delimiter.
    FieldFormatModel import(FieldMode::Import, "Blank,PtName,N");
    import.setDelimiter(FieldFormatModel::kSpace);
    import.rebuild();
    EXPECT_EQ(import.text(), "Blank PtName N");
}

// Two fields with kNone make rebuild refuse and leave the old text. accept gives the same refusal
// and no text.
TEST(FieldFormatModel, SeveralFieldsNeedADelimiterAndOkNeedsAField) {
    FieldFormatModel model(FieldMode::Import, "PtName");
    ASSERT_EQ(model.delimiter(), FieldFormatModel::kNone);
    model.add(2, -1);  // N
    EXPECT_EQ(model.rebuild().view(), "Please specify the delimitor.");
    EXPECT_EQ(model.text(), "PtName") << "the text is not rebuilt";
    EXPECT_EQ(model.accept().refusal.view(), "Please specify the delimitor.");
    EXPECT_FALSE(model.accept().text);
    // With a delimiter set, accept builds the text itself without a separate rebuild.
    model.setDelimiter(FieldFormatModel::kComma);
    const auto accepted = model.accept();
    ASSERT_TRUE(accepted.text);
    EXPECT_EQ(*accepted.text, "PtName,N");

    // Removing at 0 twice empties the selected list, and accepting an empty list is refused.
    FieldFormatModel emptied(FieldMode::Export, "PtName,N");
    emptied.remove(0);
    emptied.remove(0);
    const auto refused = emptied.accept();
    EXPECT_FALSE(refused.text);
    EXPECT_EQ(refused.refusal.view(), "Please select at least one field.");
    // Every accepted text reads back as the same definition.
    emptied.add(0, -1);
    const auto blankOnly = emptied.accept();
    ASSERT_TRUE(blankOnly.text);
    ASSERT_TRUE(FieldDefinition::parse(*blankOnly.text, FieldMode::Export, 4));
}

// Both settings hives in a folder of the test's own.
class StoredFieldFormat : public ::testing::Test {
  protected:
    // Members are built in declaration order, so m_dir exists before m_hives uses its path to
    // point both hive variables into it.
    test::TempDir m_dir;
    test::ScopedEnv m_hives{{"LINVALE_MACHINE_HIVE", (m_dir / "machine.reg").c_str()},
                            {"LINVALE_USER_HIVE", (m_dir / "user.reg").c_str()}};
};

// storeFieldFormat writes the text under the "ASCII" section with the value name for the mode.
// FieldDefinition::forMode must read back the same text.
TEST_F(StoredFieldFormat, EachModeUnderItsNameAndTheExportDecimals) {
    Profile profile = Profile::forProgram();
    ExportOptions options;
    struct Case {
        FieldMode mode;
        std::string_view text;
    };
    const Case cases[] = {{FieldMode::Import, "PtName Blank N E"},
                          {FieldMode::Export, "N,E,PtName"},
                          {FieldMode::RaptorBUpload, "PtName|N|E|Code"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(storeFieldFormat(profile, options, c.mode, c.text, 7));
        EXPECT_EQ(profile.getString("ASCII", fieldDefinitionValueName(c.mode), ""), c.text);
        EXPECT_EQ(FieldDefinition::forMode(c.mode, profile, 0).text(), c.text);
    }
    // Only the export mode takes the decimals, where the export reads them.
    EXPECT_EQ(options.precision, 7);
    EXPECT_EQ(FieldDefinition::forMode(FieldMode::Export, profile, 0).decimals(), 7);
    // An import store with 2 decimals leaves both the options and the stored "Precision" at 7.
    ASSERT_TRUE(storeFieldFormat(profile, options, FieldMode::Import, "PtName,N", 2));
    EXPECT_EQ(options.precision, 7);
    EXPECT_EQ(profile.getInt("Export Settings", "Precision", 0), 7);
    // The plain upload is never stored: the other definitions stay.
    ASSERT_TRUE(storeFieldFormat(profile, options, FieldMode::PlainUpload, "E,N", 3));
    EXPECT_EQ(profile.getString("ASCII", "Import", ""), "PtName,N");
    EXPECT_EQ(profile.getString("ASCII", "Export", ""), "N,E,PtName");
    EXPECT_EQ(profile.getString("ASCII", "RaptorB8Upload", ""), "PtName|N|E|Code");
    EXPECT_EQ(options.precision, 7);
}

}  // namespace
}  // namespace linvale::frontend
