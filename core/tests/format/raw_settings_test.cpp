/*
 * Tests how GetQuarnRawSettings reads the settings comments at the head of a Quarn RAW block into
 * a JobSettings. Each case lays text lines into a block with test::slots and passes it in with the
 * file settings to fill, the job's settings and a file type, then checks the fields that come
 * back. Unstated or unrecognised entries keep the job's values, here those of metreDegrees, so
 * most expectations are that job with one field changed. The tests also fix which line wins among
 * repeated keywords, where the search stops, and that only file type 4 writes back into the job.
 */
#include <gtest/gtest.h>

#include "format/raw_settings.h"
#include "test_support.h"

namespace linvale::raw {
namespace {

using test::metreDegrees;
using test::slots;

// Runs the reader on the given lines and returns only the file's settings. The job is taken by
// value, so any change the reader makes to it stays inside this call. The default file type 6 is
// the one that leaves the job alone (see OnlyJobFilesSetTheJobSettings).
JobSettings fileSettingsOf(std::initializer_list<std::string_view> lines,
                           JobSettings job = metreDegrees(), int fileType = 6) {
    const auto block = slots(lines);
    // Starts zeroed, yet the expectations show that every field the lines do not state still ends
    // up with the job's value.
    JobSettings file{};
    GetQuarnRawSettings(block.data(), &file, &job, static_cast<int>(block.size()), fileType);
    return file;
}

TEST(RawSettings, TheHeaderVocabulary) {
    // The header as the writer lays it out, with every entry set away from the metre/degree job,
    // so each field below can only come from its own line.
    const JobSettings f = fileSettingsOf({
        "CO,Quarn RAW data format V2.00",
        "CO,Dist Units: Feet INTL",
        "CO,Angle Units: Mils 6400",
        "CO,Zero azimuth: South",
        "CO,Zero VA: Compass",
        "CO,Coord Order: ENZ",
        "CO,HA Raw data: HA zero to BS",
        "CO,Sea Level Adjustment: On",
        "CO,Scale Adjustment: On",
        "CO,Scale Factor: 0.99960000",
        "CO,C & R Adjustment: Off",
        "CO,C & R Coefficient: 0.2000",
    });
    // "Feet INTL" maps to 'N', the same code as "IntFt", while plain "Feet" gives 'F'.
    EXPECT_EQ(f.dist_unit, 'N');
    EXPECT_EQ(f.angle_unit, 'M');
    EXPECT_EQ(f.zero_azimuth, 1);
    EXPECT_EQ(f.zero_va, 3);
    EXPECT_EQ(f.coord_order, 1);
    EXPECT_EQ(f.ha_raw_data, 1);
    EXPECT_EQ(f.sea_level_adjust, 1);
    EXPECT_EQ(f.scale_adjust, 1);
    EXPECT_DOUBLE_EQ(f.scale_factor, 0.9996);
    EXPECT_EQ(f.cr_adjust, 0);
    EXPECT_DOUBLE_EQ(f.cr_coefficient, 0.2);
}

TEST(RawSettings, AlternativeKeywordsAndValues) {
    struct Case {
        const char* line;
        JobSettings expected;  // starting from the metre/degree job
    };
    // Builds an expected result as the metre/degree job with one field changed.
    auto with = [](auto change) {
        JobSettings s = metreDegrees();
        change(s);
        return s;
    };
    // Each line is read alone, so an unknown value or a malformed line must leave every field at
    // the job's value.
    const Case cases[] = {
        {"CO,Distance Units: USFt", with([](JobSettings& s) { s.dist_unit = 'F'; })},
        {"CO,Distance Units: IntFt", with([](JobSettings& s) { s.dist_unit = 'N'; })},
        {"CO,Dist Units: Feet", with([](JobSettings& s) { s.dist_unit = 'F'; })},
        {"CO,Dist Units: feet", metreDegrees()},  // values compare with regard to case
        {"CO,Angle Units: Gons", with([](JobSettings& s) { s.angle_unit = 'G'; })},
        {"CO,Angle Units: Mils60", with([](JobSettings& s) { s.angle_unit = 'L'; })},
        {"CO,Angle Units: Quadrant", metreDegrees()},
        {"CO,Angle Units: Dec. Deg.", with([](JobSettings& s) { s.angle_unit = 'I'; })},
        {"CO,Zero Azimuth: South", with([](JobSettings& s) { s.zero_azimuth = 1; })},
        {"CO,Zero VA: Nadir", with([](JobSettings& s) { s.zero_va = 1; })},
        {"CO,Zero VA: Horizontal", with([](JobSettings& s) { s.zero_va = 2; })},
        // The number of the alternative keyword is read, but the coefficient
        // row that follows takes the job's value when the file does not state it.
        {"CO,C&R correction: on 0.200", metreDegrees()},
        {"CO,C&R correction: OFF", with([](JobSettings& s) { s.cr_adjust = 0; })},
        {"CO,C&R correction: On", metreDegrees()},  // "On" needs its coefficient
        {"CO,Projection correction: ON\t0.9996", with([](JobSettings& s) { s.scale_adjust = 1; })},
        {"CO,Projection correction: off", metreDegrees()},  // "Off" only as written
        {"CO,Sea level correction: ON", with([](JobSettings& s) { s.sea_level_adjust = 1; })},
        {"CO,Coordinate Order: NE/YX", metreDegrees()},
        {"CO,Coordinate Order: EN/XY", with([](JobSettings& s) { s.coord_order = 1; })},
        {"CO,Coord Order: anything", with([](JobSettings& s) { s.coord_order = 1; })},
        {"CO,HA Raw data: azimuth", metreDegrees()},
        {"CO,Scale Factor: 0.9995xyz", with([](JobSettings& s) { s.scale_factor = 0.9995; })},
        {"CO,Dist Units:", metreDegrees()},      // nothing after the colon: empty value
        {"CO,Dist Units Feet", metreDegrees()},  // no colon: not stated
    };
    // All eleven fields are checked for every case, so a line that sets the wrong field also
    // fails. The line itself goes into the failure message.
    for (const Case& c : cases) {
        const JobSettings f = fileSettingsOf({c.line});
        const JobSettings& e = c.expected;
        EXPECT_EQ(f.dist_unit, e.dist_unit) << c.line;
        EXPECT_EQ(f.angle_unit, e.angle_unit) << c.line;
        EXPECT_EQ(f.zero_azimuth, e.zero_azimuth) << c.line;
        EXPECT_EQ(f.zero_va, e.zero_va) << c.line;
        EXPECT_EQ(f.cr_adjust, e.cr_adjust) << c.line;
        EXPECT_DOUBLE_EQ(f.cr_coefficient, e.cr_coefficient) << c.line;
        EXPECT_EQ(f.scale_adjust, e.scale_adjust) << c.line;
        EXPECT_DOUBLE_EQ(f.scale_factor, e.scale_factor) << c.line;
        EXPECT_EQ(f.sea_level_adjust, e.sea_level_adjust) << c.line;
        EXPECT_EQ(f.coord_order, e.coord_order) << c.line;
        EXPECT_EQ(f.ha_raw_data, e.ha_raw_data) << c.line;
    }
}

// Among lines for the same setting, the first with a known value decides. "Yards" is passed over,
// so the later "IntFt" gives 'N', while two known values keep the first.
TEST(RawSettings, FirstKeywordWinsUnlessItsValueIsUnknown) {
    JobSettings f = fileSettingsOf({"CO,Dist Units: Feet", "CO,Distance Units: IntFt"});
    EXPECT_EQ(f.dist_unit, 'F');
    f = fileSettingsOf({"CO,Dist Units: Yards", "CO,Distance Units: IntFt"});
    EXPECT_EQ(f.dist_unit, 'N');
    f = fileSettingsOf({"CO,Dist Units: Feet", "CO,Dist Units: Metres"});
    EXPECT_EQ(f.dist_unit, 'F') << "the first line holding the keyword";
}

// Once a line holds no "CO", the remaining lines are not read, so the unit after the SS line stays
// the job's 'M'. The second block shows the check is for the letters anywhere in the line, not for
// a line starting with them.
TEST(RawSettings, SearchEndsAtTheFirstLineWithoutCO) {
    const JobSettings f = fileSettingsOf(
        {"CO,Quarn RAW data format V2.00", "SS,1,1.5,25,90,89,,", "CO,Dist Units: Feet"});
    EXPECT_EQ(f.dist_unit, 'M');
    const JobSettings g = fileSettingsOf({"SS,1,1.5,25,90,89,,CODE", "CO,Dist Units: Feet"});
    EXPECT_EQ(g.dist_unit, 'F') << "a line holding the letters CO anywhere goes on";
}

// Type 4 updates the job as well as the file, while type 6 leaves the job at metre/degree. With no
// "C & R Coefficient" line the file takes the job's coefficient. Under type 4 the job has already
// taken 0.2 from the correction line; under type 6 it is still 0.132, although the line holds 0.2.
TEST(RawSettings, OnlyJobFilesSetTheJobSettings) {
    const auto block = slots({"CO,Dist Units: Feet", "CO,C&R correction: On 0.2"});
    for (int fileType : {4, 6}) {
        JobSettings job = metreDegrees();
        JobSettings file{};
        GetQuarnRawSettings(block.data(), &file, &job, 2, fileType);
        EXPECT_EQ(file.dist_unit, 'F');
        EXPECT_DOUBLE_EQ(file.cr_coefficient, fileType == 4 ? 0.2 : 0.132)
            << "an unstated coefficient is the job's";
        EXPECT_EQ(job.dist_unit, fileType == 4 ? 'F' : 'M') << "file type " << fileType;
        EXPECT_DOUBLE_EQ(job.cr_coefficient, fileType == 4 ? 0.2 : 0.132);
    }
}

}  // namespace
}  // namespace linvale::raw
