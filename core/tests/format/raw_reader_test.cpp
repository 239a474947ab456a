/*
 * Tests the single-line parser parseLine and the number field helpers. Each line is read against
 * two settings, the job's and the file's, and values in the file's units and zero azimuth are
 * converted to the job's. parseLine returns false for settings lines; otherwise it fills a record,
 * and an unreadable line becomes an invalid record that keeps its text. The number tests compare
 * parseNumber bit for bit with a reference built on std::from_chars, and compare storeNumber with
 * that value reduced to five decimals.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "format/fields.h"
#include "format/raw_reader.h"
#include "model/job_table.h"
#include "test_support.h"

namespace linvale::raw {
namespace {

using test::metreDegrees;

// Whether parseLine produced a record, and the record it filled.
struct Parsed {
    bool isRecord;
    SurveyRecord record;
};

// Both settings default to metres and degrees, so no conversion happens unless a test passes
// others.
Parsed parse(std::string_view line, const JobSettings& job = metreDegrees(),
             const JobSettings& file = metreDegrees()) {
    Parsed p{};
    p.isRecord = parseLine(line, job, file, p.record);
    return p;
}

// Lines that must be unreadable: each keeps its text as an invalid record.
TEST(RawReader, UnreadableLinesKeepTheirText) {
    const char* lines[] = {
        "SS,101,1.5000,25.0000,90.00000,89.00000",   // code field missing
        "SS,101,1.5000,25.0000,90.00000,89.00000,",  // code field missing after the time
        "*XX,1",                                     // unknown code, deleted mark kept in text
        "SSSS,1,1.5,25,90,89,,",                     // record code of four letters
        "SS",                                        // no comma after the code
        "ss,101,1.5,25,90,89,,",                     // codes compare with regard to case
        "CO,",                                       // empty comment
        "SS,,1.5,25,90,89,,",                        // required point name empty
        "SS,101,1.5,25,,89,,",                       // required HA empty
        "SS,101,1.5,12.5m,90,89,,",                  // number with a unit
        "SS,101,1.5,25 ,90,89,,",                    // text after the number
        "SS,101,1.5,123456789012.12345,90,89,,",     // number text of 18 characters
        "SS,101,1.5,inf,90,89,,",                    // no words for numbers
        "SS,101,1.5,0x10,90,89,,",                   // nor hexadecimal
        "SS,12345678901234567,1.5,25,90,89,,",       // name of 17 characters
        "SS,101,1.5,25,90,89,123456789,TOPO",        // time of 9 characters
        "SS,101,1.5,25,90,89,,TREE\xB0",             // byte of 128 or more in a text
        "SO,6,101,1.5,,210,90,,STAKE",               // SO needs its distance
        "ST,1,,2,,1.54",                             // ST with 5 commas
        "RE,9,,1050.0",                              // second plan coordinate missing
        "",                                          // empty line
    };
    for (const char* line : lines) {
        const Parsed p = parse(line);
        ASSERT_TRUE(p.isRecord) << line;
        EXPECT_EQ(p.record.SC, LV_SC_INVALID) << line;
        EXPECT_EQ(p.record.Status, LV_STATUS_INVALID) << line;
        EXPECT_STREQ(p.record.Notes, line);
        EXPECT_EQ(p.record.HA, LV_NO_VALUE) << "an invalid record carries no values";
    }
}

TEST(RawReader, InvalidTextIsCutTo127Characters) {
    const std::string line = "ZZ," + std::string(200, 'x');
    // A 203-character line is kept as its first 127 characters.
    const Parsed p = parse(line);
    EXPECT_EQ(p.record.SC, LV_SC_INVALID);
    EXPECT_EQ(std::string(p.record.Notes), line.substr(0, 127));
}

TEST(RawReader, SideShotsAndFieldRules) {
    Parsed p = parse("SS,101,1.5000,25.0000,90.00000,89.00000,,TOPO");
    EXPECT_EQ(p.record.SC, LV_SC_SS);
    EXPECT_EQ(p.record.Status, LV_STATUS_ACTIVE);
    EXPECT_STREQ(p.record.PtNum, "101");
    EXPECT_EQ(p.record.HT, 1.5);
    EXPECT_EQ(p.record.SD, 25.0);
    EXPECT_EQ(p.record.HA, 90.0);
    EXPECT_EQ(p.record.VA, 89.0);
    EXPECT_STREQ(p.record.Time, "");
    EXPECT_STREQ(p.record.Code, "TOPO");
    EXPECT_EQ(p.record.Northing, LV_NO_VALUE) << "coordinates are the calculation's";

    p = parse("*SS,101,1.5,25,90,89,,");
    EXPECT_EQ(p.record.SC, LV_SC_SS);
    EXPECT_EQ(p.record.Status, LV_STATUS_DELETED);

    // SSX reads as SS; the empty HT and SD become 0, and the code field takes the rest of the
    // line, commas included, with trailing blanks removed.
    p = parse("SSX,101,,,90,89,10:00:00,CODE,WITH,COMMAS   ");
    EXPECT_EQ(p.record.SC, LV_SC_SS) << "the first two letters of the code field";
    EXPECT_EQ(p.record.HT, 0.0) << "an empty optional number is 0";
    EXPECT_EQ(p.record.SD, 0.0);
    EXPECT_STREQ(p.record.Time, "10:00:00");
    EXPECT_STREQ(p.record.Code, "CODE,WITH,COMMAS") << "the last field runs to the line end";

    // A leading blank is allowed; 12.3456789 rounds to 12.34568, .5 reads as 0.5 and 1e2 as 100.
    p = parse("SS,101, 12.3456789,-0.5,.5,1e2,,");
    EXPECT_EQ(p.record.HT, 12.34568) << "numbers are reduced to five decimals";
    EXPECT_EQ(p.record.SD, -0.5);
    EXPECT_EQ(p.record.HA, 0.5);
    EXPECT_EQ(p.record.VA, 100.0);
}

TEST(RawReader, RecordKindsAndTheirFields) {
    Parsed p = parse("CP,5,A1,1.8,75.215,120.153,91.021,10:16:40,CONTROL");
    EXPECT_EQ(p.record.SC, LV_SC_CP);
    EXPECT_STREQ(p.record.PtNumId, "A1");
    EXPECT_EQ(p.record.SD, 75.215);
    EXPECT_EQ(p.record.VA, 91.021);
    EXPECT_STREQ(p.record.Code, "CONTROL");

    p = parse("SO,6,101,1.5,25,210.45,90.01,10:20:11,STAKE");
    EXPECT_EQ(p.record.SC, LV_SC_SO);
    EXPECT_STREQ(p.record.OrigPtNum, "101");
    EXPECT_STREQ(p.record.Time, "10:20:11");
    EXPECT_STREQ(p.record.Code, "STAKE");

    p = parse("SO,6,101,1.5,25,210.45,90.01,10:20:11");
    EXPECT_EQ(p.record.SC, LV_SC_SO) << "an SO line may end after its time stamp";
    EXPECT_STREQ(p.record.Time, "10:20:11");
    EXPECT_STREQ(p.record.Code, "");

    // An empty time stamp and a short code: the code stays the code.
    p = parse("SO,6,101,1.5,25,210.45,90.01,,TOPO");
    EXPECT_STREQ(p.record.Time, "");
    EXPECT_STREQ(p.record.Code, "TOPO");

    // F1 accepts an empty name, while F2 without a time field is invalid.
    p = parse("F1,,1.5,60,300,88,10:22:00");
    EXPECT_EQ(p.record.SC, LV_SC_F1) << "a face observation needs no name";
    EXPECT_STREQ(p.record.Time, "10:22:00");
    p = parse("F2,7,1.5,60,120.0001,272");
    EXPECT_EQ(p.record.SC, LV_SC_INVALID) << "the time field must be there";

    // An empty elevation field reads as 0.
    p = parse("MC,9,ID,1050.5,1020.25,,MONUMENT");
    EXPECT_EQ(p.record.SC, LV_SC_MC);
    EXPECT_EQ(p.record.Northing, 1050.5);
    EXPECT_EQ(p.record.Easting, 1020.25);
    EXPECT_EQ(p.record.Elev, 0.0);
    EXPECT_STREQ(p.record.Code, "MONUMENT");

    // coord_order 1 in the file's settings makes the first coordinate the easting, so the two are
    // swapped into place.
    JobSettings enz = metreDegrees();
    enz.coord_order = 1;
    p = parse("UP,9,,1020.25,1050.5,101.2,", metreDegrees(), enz);
    EXPECT_EQ(p.record.Northing, 1050.5) << "the file's order decides";
    EXPECT_EQ(p.record.Easting, 1020.25);

    // A comment keeps its leading blanks and loses its trailing ones; the comma belongs to the
    // text.
    p = parse("CO,  a comment, with a comma  ");
    EXPECT_EQ(p.record.SC, LV_SC_CO);
    EXPECT_STREQ(p.record.Notes, "  a comment, with a comma");
}

// With ha_raw_data 0 the circle reading Razim equals the azimuth. With 1 it is 0 when six commas
// end the line, and the value after a seventh comma when one is there.
TEST(RawReader, StationSetupFollowsTheCommaCountAndHaMode) {
    JobSettings toBacksight = metreDegrees();
    toBacksight.ha_raw_data = 1;

    Parsed p = parse("ST,1,A,2,B,1.54,45.3");
    EXPECT_EQ(p.record.SC, LV_SC_ST);
    EXPECT_STREQ(p.record.BSN, "2");
    EXPECT_STREQ(p.record.BSNID, "B");
    EXPECT_EQ(p.record.HI, 1.54);
    EXPECT_EQ(p.record.TrueAz, 45.3);
    EXPECT_EQ(p.record.Razim, 45.3) << "azimuth mode: the azimuth is the circle reading";

    p = parse("ST,1,,2,,1.54,45.3", toBacksight, toBacksight);
    EXPECT_EQ(p.record.TrueAz, 45.3);
    EXPECT_EQ(p.record.Razim, 0.0) << "HA zero to BS";

    p = parse("ST,1,,2,,1.54,45.3,10.2", toBacksight, toBacksight);
    EXPECT_EQ(p.record.Razim, 10.2) << "the circle reading of the seventh field";

    // The extra junk fields do not make the line unreadable.
    p = parse("ST,1,,2,,1.54,45.3,junk,more");
    EXPECT_EQ(p.record.SC, LV_SC_ST) << "more than 7 commas: fields after the sixth are ignored";
    EXPECT_EQ(p.record.TrueAz, 45.3);

    // An empty azimuth field makes the whole line invalid.
    p = parse("ST,1,,2,,1.54,");
    EXPECT_EQ(p.record.SC, LV_SC_INVALID) << "the azimuth is required";
}

TEST(RawReader, SettingsLinesGiveNoRecord) {
    EXPECT_FALSE(parse("CO,Dist Units: Metres").isRecord);
    // A deleted comment naming a setting still counts as a settings line, and COX reads as CO just
    // as SSX reads as SS.
    EXPECT_FALSE(parse("*CO,the Scale Factor was checked").isRecord);
    EXPECT_FALSE(parse("COX,Zero azimuth: South").isRecord);
    const Parsed title = parse("CO,Quarn RAW data format V2.00");
    ASSERT_TRUE(title.isRecord) << "the title is an ordinary comment";
    EXPECT_STREQ(title.record.Notes, "Quarn RAW data format V2.00");
    EXPECT_TRUE(parse("SS,1,,,90,89,,Dist Units").isRecord) << "only comments are settings";
}

TEST(RawReader, WrittenInvalidRecordsReadBackAsThemselves) {
    // A line the writer made from an invalid record that is unreadable anyway
    // comes back as that invalid record, not wrapped once more.
    const std::string text = "XX,degree sign \xB0 in the text";
    // This line cannot be read as a comment because of its byte of 128 or more, so the text after
    // the prefix is returned as the invalid record.
    Parsed p = parse("CO,Invalid Record: " + text);
    EXPECT_EQ(p.record.SC, LV_SC_INVALID);
    EXPECT_EQ(p.record.Status, LV_STATUS_INVALID);
    EXPECT_EQ(std::string(p.record.Notes), text);

    // Here the text after the prefix is the 127 characters an invalid record's notes can hold, and
    // it comes back unchanged as a deleted invalid record.
    const std::string longText(127, 'y');
    p = parse("*CO,Invalid Record: " + longText);
    EXPECT_EQ(p.record.SC, LV_SC_INVALID);
    EXPECT_EQ(p.record.Status, LV_STATUS_DELETED);
    EXPECT_EQ(std::string(p.record.Notes), longText);

    // A readable one is what it reads as: a comment.
    p = parse("*CO,Invalid Record: XX,1");
    EXPECT_EQ(p.record.SC, LV_SC_CO);
    EXPECT_EQ(p.record.Status, LV_STATUS_DELETED);
    EXPECT_STREQ(p.record.Notes, "Invalid Record: XX,1");

    // An invalid line that mentions a setting is kept, not taken as a setting.
    p = parse("CO,Invalid Record: XX,Dist Units");
    ASSERT_TRUE(p.isRecord);
    EXPECT_STREQ(p.record.Notes, "Invalid Record: XX,Dist Units");
}

TEST(RawReader, ValuesAreConvertedToTheJobUnits) {
    JobSettings feetGons = metreDegrees();
    feetGons.dist_unit = 'F';
    feetGons.angle_unit = 'G';
    // Feet convert at 0.3048006095 metres per foot; 100 and 50 gons are 90 and 45 degrees.
    Parsed p = parse("SS,1,10,100,100,50,,", metreDegrees(), feetGons);
    EXPECT_DOUBLE_EQ(p.record.HT, 10 * 0.3048006095);
    EXPECT_DOUBLE_EQ(p.record.SD, 100 * 0.3048006095);
    EXPECT_NEAR(p.record.HA, 90.0, 1e-9);
    EXPECT_NEAR(p.record.VA, 45.0, 1e-9);

    JobSettings intFeet = metreDegrees();
    intFeet.dist_unit = 'N';
    // N converts by exactly 0.3048: 100, 200 and 10 become 30.48, 60.96 and 3.048.
    p = parse("RE,1,,100,200,10,", metreDegrees(), intFeet);
    EXPECT_DOUBLE_EQ(p.record.Northing, 30.48);
    EXPECT_DOUBLE_EQ(p.record.Easting, 60.96);
    EXPECT_DOUBLE_EQ(p.record.Elev, 3.048);

    JobSettings decimalDegrees = metreDegrees();
    decimalDegrees.angle_unit = 'I';
    // 45.5 decimal degrees is 45 degrees 30 minutes, held in the job as 45.30; the height is not
    // an angle and stays 1.5.
    p = parse("ST,1,,2,,1.5,45.5", metreDegrees(), decimalDegrees);
    EXPECT_NEAR(p.record.TrueAz, 45.30, 1e-9);
    EXPECT_DOUBLE_EQ(p.record.HI, 1.5);
}

TEST(RawReader, OtherZeroAzimuthTurnsHorizontalAnglesOnly) {
    JobSettings south = metreDegrees();
    south.zero_azimuth = 1;
    JobSettings toBacksight = metreDegrees();
    toBacksight.ha_raw_data = 1;
    JobSettings southToBacksight = toBacksight;
    southToBacksight.zero_azimuth = 1;

    // zero_azimuth 1 adds 180 degrees to horizontal angles and wraps: 10.3 gives 190.3 and 270
    // gives 90.
    Parsed p = parse("SS,1,1.5,25,10.3,89,,", metreDegrees(), south);
    EXPECT_NEAR(p.record.HA, 190.3, 1e-9);
    EXPECT_EQ(p.record.VA, 89.0) << "a zenith angle keeps its zero";

    p = parse("CP,1,,1.5,25,270,91,,", metreDegrees(), south);
    EXPECT_NEAR(p.record.HA, 90.0, 1e-9);
    EXPECT_EQ(p.record.VA, 91.0);

    // With backsight mode in both settings, the horizontal angle is left as read.
    p = parse("SS,1,1.5,25,10.3,89,,", toBacksight, southToBacksight);
    EXPECT_EQ(p.record.HA, 10.3) << "angles from the backsight keep their zero";

    // Station azimuths turn in both modes.
    p = parse("ST,1,,2,,1.5,30", metreDegrees(), south);
    EXPECT_NEAR(p.record.TrueAz, 210.0, 1e-9);
    EXPECT_NEAR(p.record.Razim, 210.0, 1e-9);
    // The azimuth 30 and the circle reading 5 each gain 180.
    p = parse("ST,1,,2,,1.5,30,5", toBacksight, southToBacksight);
    EXPECT_NEAR(p.record.TrueAz, 210.0, 1e-9);
    EXPECT_NEAR(p.record.Razim, 185.0, 1e-9);
}

TEST(RawReader, ReduceToFiveDecimalsIsPrintAndReadBack) {
    EXPECT_EQ(fields::reduceToFiveDecimals(12.3456789), 12.34568);
    // 1/64 is 0.015625, exactly halfway, and rounds to the even 0.01562; -0.000004 rounds to zero.
    EXPECT_EQ(fields::reduceToFiveDecimals(1.0 / 64), 0.01562) << "ties go to even, as printf does";
    EXPECT_EQ(fields::reduceToFiveDecimals(-0.000004), 0.0);
}

// Number fields read to the bit what the standard decimal conversion reads,
// reduced to five decimals, and refuse what it refuses, whatever shape the
// text has: signs, points at either end, many digits, exponents, blanks and
// stray characters.
TEST(RawReader, NumbersReadAsTheStandardConversionReadsThem) {
    // Reference reader: skips leading blanks, allows one '+' and strips it because from_chars does
    // not take it, then allows an optional '-' and requires a digit or point. from_chars must then
    // use the whole rest and give a finite value.
    auto standard = [](std::string_view text, double& out) {
        std::size_t i = 0;
        while (i < text.size() && fields::isBlank(text[i])) {
            ++i;
        }
        const bool plus = i < text.size() && text[i] == '+';
        const std::size_t first = plus ? i + 1 : i;
        const std::size_t digit =
            !plus && first < text.size() && text[first] == '-' ? first + 1 : first;
        // Rejects inf, nan, +-5, a bare sign and empty text before from_chars sees them.
        if (digit >= text.size() ||
            !(std::isdigit(static_cast<unsigned char>(text[digit])) || text[digit] == '.')) {
            return false;
        }
        double value = 0.0;
        // 0x10 stops after the 0, so the ptr test refuses it; 1e400 is out of range and is refused
        // by the ec test.
        const auto res = std::from_chars(text.data() + first, text.data() + text.size(), value);
        if (res.ec != std::errc() || res.ptr != text.data() + text.size() ||
            !std::isfinite(value)) {
            return false;
        }
        out = value;
        return true;
    };
    auto check = [&](const std::string& text) {
        // Both start at 7.0, so a refused text must leave the output untouched; memcmp also tells
        // 0 from -0.
        double expected = 7.0;
        double got = 7.0;
        const bool read = standard(text, expected);
        ASSERT_EQ(fields::parseNumber(text, got), read) << "'" << text << "'";
        ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << "'" << text << "'";
        // A number field keeps the value reduced to five decimals.
        const JobSettings settings = metreDegrees();
        fields::RecordReader reader(text, 0, settings, settings);
        double field = 7.0;
        // storeNumber must succeed exactly when the text is a number and not empty, storing the
        // five-decimal value; otherwise the field keeps 7.0.
        ASSERT_EQ(reader.storeNumber(text, field, true, 40), read && !text.empty());
        const double reduced = read ? fields::reduceToFiveDecimals(expected) : 7.0;
        ASSERT_EQ(std::memcmp(&field, &reduced, sizeof field), 0) << "'" << text << "'";
    };
    for (const char* text : {"0",
                             "-0",
                             "-0.0",
                             "5.",
                             ".5",
                             "-.5",
                             "+.5",
                             "+-5",
                             "-",
                             ".",
                             "-.",
                             "+",
                             "",
                             " 12.5",
                             "12.5 ",
                             "1e3",
                             "1E-3",
                             "0x10",
                             "inf",
                             "nan",
                             "12.3.4",
                             "00012.50000",
                             "123456789012345",
                             "1234567890123456",
                             "0.1234567890123456789",
                             "9007199254740993",
                             "1e400",
                             "4X"}) {
        check(text);
    }
    std::mt19937 random(22);
    const std::string alphabet = "0123456789..-+e ";
    // 100000 random texts of 1 to 18 characters. Three characters in four are digits, and the rest
    // are drawn from the whole alphabet of digits, points, signs, e and a blank.
    for (int i = 0; i < 100000; ++i) {
        std::string text;
        const int length = 1 + static_cast<int>(random() % 18);
        for (int k = 0; k < length; ++k) {
            // Mostly digits, so that many texts are numbers.
            text +=
                random() % 4 != 0 ? alphabet[random() % 10] : alphabet[random() % alphabet.size()];
        }
        check(text);
    }
}

}  // namespace
}  // namespace linvale::raw
