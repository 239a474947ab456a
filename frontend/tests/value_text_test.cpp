#include "linvale/frontend/value_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "linvale/records.h"

namespace linvale::frontend::values {
namespace {

constexpr double kSixteenthFoot = 1.0 / 192.0;                    // 1/16 inch in feet
constexpr double kHundredthSecond = 0.01 / 3600.0 * kPi / 180.0;  // in radians

const ValueFormat kFeetInches{};
const ValueFormat kDecimal{.distanceMode = 1};
const ValueFormat kBearing{.angleNotation = 1};

double fromAzimuthDegrees(double degrees) {
    return azimuthToInternal(degreesToRadians(degrees));
}

// The azimuth of an internal direction in degrees, for comparing directions
// without caring how they were typed.
double azimuthDegrees(double internal) {
    return radiansToDegrees(internalToAzimuth(internal));
}

// The difference of two directions, in radians, across the wrap at +-pi.
double angleBetween(double a, double b) {
    return std::fabs(normaliseAngle(a - b));
}

TEST(ValueText, EmptyIsItsOwnDoubleAndNoValueOfRecords) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(kEmpty), 0x36A00001262D4AB6u);
    EXPECT_NEAR(kEmpty, 1.4013e-45, 1e-49);
    EXPECT_TRUE(isEmpty(kEmpty));
    EXPECT_FALSE(isEmpty(0.0));
    EXPECT_FALSE(isEmpty(LV_NO_VALUE));

    EXPECT_TRUE(isEmpty(fromRecord(LV_NO_VALUE)));
    EXPECT_EQ(fromRecord(12.5), 12.5);
    EXPECT_EQ(toRecord(kEmpty), LV_NO_VALUE);
    EXPECT_EQ(toRecord(-3.25), -3.25);

    // Empty shows and edits as an empty text in every kind, and an empty text
    // reads back as empty.
    for (const ValueKind kind : {ValueKind::Text, ValueKind::Coordinate, ValueKind::Distance,
                                 ValueKind::Direction, ValueKind::Station}) {
        SCOPED_TRACE(static_cast<int>(kind));
        EXPECT_EQ(displayText(kEmpty, kind, kFeetInches), "");
        EXPECT_EQ(editText(kEmpty, kind, kFeetInches), "");
        EXPECT_TRUE(isEmpty(readEditText("", kind, kFeetInches)));
        EXPECT_TRUE(isEmpty(readEditText("   ", kind, kBearing)));
    }
    EXPECT_TRUE(isEmpty(readDisplayText("", kFeetInches)));
    EXPECT_TRUE(isEmpty(readDisplayText("", kDecimal)));
}

TEST(ValueText, FeetAndInchesForms) {
    struct Case {
        double feet;
        const char* display;
        const char* edit;
    };
    const Case cases[] = {
        {5.5, "5' 6\"", "5.6.0"},
        {1.0 / 24.0, "0' 0 1/2\"", "0.0.1.2"},  // half an inch
        {-0.03125, "-0' 0 3/8\"", "-0.0.3.8"},
        {15.9999, "16' 0\"", "16.0.0"},  // carries through sixteenths and inches
        {2.999999, "3' 0\"", "3.0.0"},
        {1.5, "1' 6\"", "1.6.0"},
        {5.0 + 3.5 / 12.0, "5' 3 1/2\"", "5.3.1.2"},
        {5.0 + (6.0 + 1.0 / 16.0) / 12.0, "5' 6 1/16\"", "5.6.1.16"},
        {-5.5, "-5' 6\"", "-5.6.0"},
        {0.0, "0' 0\"", "0.0.0"},
        {-1e-9, "0' 0\"", "0.0.0"},  // no sign on what shows as nothing
        // A remainder above 0.03125 of a sixteenth shows the next sixteenth;
        // one below it does not.
        {5.0 + (6.0 + 3.04 / 16.0) / 12.0, "5' 6 1/4\"", "5.6.1.4"},
        {5.0 + (6.0 + 3.03 / 16.0) / 12.0, "5' 6 3/16\"", "5.6.3.16"},
        {1e20, "100000000000000000000' 0\"", "100000000000000000000.0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feet);
        EXPECT_EQ(displayText(c.feet, ValueKind::Distance, kFeetInches), c.display);
        EXPECT_EQ(displayText(c.feet, ValueKind::Coordinate, kFeetInches), c.display);
        EXPECT_EQ(editText(c.feet, ValueKind::Distance, kFeetInches), c.edit);
    }

    // Every sixteenth of an inch, written reduced.
    const char* fractions[] = {"1/16", "1/8", "3/16",  "1/4", "5/16",  "3/8", "7/16", "1/2",
                               "9/16", "5/8", "11/16", "3/4", "13/16", "7/8", "15/16"};
    for (int n = 1; n <= 15; ++n) {
        EXPECT_EQ(feetInchesDisplay(n / 16.0 / 12.0),
                  std::string("0' 0 ") + fractions[n - 1] + '"');
    }

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const double bad : {nan, inf, -inf}) {
        EXPECT_EQ(displayText(bad, ValueKind::Distance, kFeetInches), "");
        EXPECT_EQ(editText(bad, ValueKind::Distance, kFeetInches), "");
        EXPECT_EQ(displayText(bad, ValueKind::Direction, kBearing), "");
        EXPECT_EQ(displayText(bad, ValueKind::Station, kFeetInches), "");
    }
}

TEST(ValueText, ReadsEditTextsAsFeetAndInchesOrDecimalFeet) {
    struct Case {
        const char* text;
        double feet;
    };
    const double sixAndAHalf = 5.0 + 6.5 / 12.0;
    const Case cases[] = {
        {"5.6.1.2", sixAndAHalf},
        {"5.6.8", sixAndAHalf},  // eight sixteenths
        {"5.6.1.", 5.0 + (6.0 + 1.0 / 16.0) / 12.0},
        {"-5.6.1.2", -sixAndAHalf},
        {"5.6.1.4", 5.0 + 6.25 / 12.0},
        {"5.6.0", 5.5},  // the edit form of whole inches
        {"5.6.", 5.5},
        {"5.6.3.0", 5.5},  // a denominator of 0 gives no fraction
        {".6.0", 0.5},
        {"5..8", 5.0 + 0.5 / 12.0},
        {"-2", -2.0},
        {"5.6", 5.6},  // a single point is decimal feet
        {"  12.25 ", 12.25},
        {"5.", 5.0},
        {".5", 0.5},
        {"-0.0.3.8", -0.03125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        for (const ValueFormat& format : {kFeetInches, kDecimal}) {
            EXPECT_NEAR(readEditText(c.text, ValueKind::Distance, format), c.feet, 1e-12);
            EXPECT_NEAR(readEditText(c.text, ValueKind::Coordinate, format), c.feet, 1e-12);
        }
    }
}

TEST(ValueText, ReadsDisplayTexts) {
    struct Case {
        const char* text;
        double feet;  // or kEmpty
    };
    const Case feetInches[] = {
        {"5' 6 1/2\"", 5.0 + 6.5 / 12.0},
        {"6\"", 0.5},
        {"5'", 5.0},
        {"0' 6", 0.5},
        {"  5'   6\"  ", 5.5},
        {"5' 6\" 7", 5.5},  // nothing after the closing quote is read
        {"6\" 5'", 0.5},
        // The inches take the sign of the feet: the display form of -5.5.
        {"-5' 6\"", -5.5},
        {"-0' 0 3/8\"", -0.03125},
        {"", kEmpty},
        {"5' x\"", kEmpty},
        {"5' 1/0\"", kEmpty},
        {"'", kEmpty},
        {"\"", kEmpty},
        {"five'", kEmpty},
        {"5' -6\"", kEmpty},
    };
    for (const Case& c : feetInches) {
        SCOPED_TRACE(c.text);
        const double read = readDisplayText(c.text, kFeetInches);
        if (isEmpty(c.feet)) {
            EXPECT_TRUE(isEmpty(read)) << read;
        } else {
            EXPECT_NEAR(read, c.feet, 1e-12);
        }
    }

    for (const int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        const ValueFormat format{.distanceMode = mode};
        EXPECT_NEAR(readDisplayText("12.3456", format), 12.3456, 1e-12);
        EXPECT_NEAR(readDisplayText(" -2 ", format), -2.0, 1e-12);
        EXPECT_TRUE(isEmpty(readDisplayText("5' 6\"", format)));
    }
    EXPECT_TRUE(isEmpty(readDisplayText("12.5", ValueFormat{.distanceMode = 4})));
    EXPECT_TRUE(isEmpty(readDisplayText("12.5", ValueFormat{.distanceMode = -1})));
}

TEST(ValueText, DecimalModes) {
    const double v = 1234.56789;
    EXPECT_EQ(displayText(v, ValueKind::Distance, {.distanceMode = 1}), "1234.5679");
    EXPECT_EQ(displayText(v, ValueKind::Distance, {.distanceMode = 2, .distanceDecimals = 2}),
              "1234.57");
    // Coordinates take their own count of decimals.
    EXPECT_EQ(displayText(v, ValueKind::Coordinate,
                          {.distanceMode = 3, .distanceDecimals = 2, .coordinateDecimals = 3}),
              "1234.568");
    // A mode that is neither feet and inches nor decimal shows nothing.
    EXPECT_EQ(displayText(v, ValueKind::Distance, {.distanceMode = 4}), "");
    // The edit form always has 4 decimals.
    EXPECT_EQ(editText(v, ValueKind::Distance, {.distanceMode = 2, .distanceDecimals = 1}),
              "1234.5679");
    EXPECT_EQ(editText(v, ValueKind::Coordinate, {.distanceMode = 1}), "1234.5679");
    // The Text kind holds no number to read, and shows one with 4 decimals.
    EXPECT_EQ(displayText(v, ValueKind::Text, kFeetInches), "1234.5679");
    EXPECT_TRUE(isEmpty(readEditText("12", ValueKind::Text, kDecimal)));
}

TEST(ValueText, Stations) {
    struct Case {
        double station;
        int decimals;
        const char* display;
    };
    const Case cases[] = {
        {1234.5, 4, "12+34.5000"},
        {-50.0, 4, "-0+50.0000"},
        {0.0, 4, "0+00.0000"},
        {-1e-9, 4, "0+00.0000"},
        {5.0, 4, "0+05.0000"},
        {1234.5, 2, "12+34.50"},
        {1234.4, 0, "12+34"},
        {100.0, 4, "1+00.0000"},
        {-1234.5, 4, "-12+34.5000"},
        // Rounding up to a whole hundred carries into the hundreds.
        {1299.99999, 4, "13+00.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.station);
        EXPECT_EQ(displayText(c.station, ValueKind::Station, {.distanceDecimals = c.decimals}),
                  c.display);
    }
    EXPECT_EQ(editText(1234.5, ValueKind::Station, kFeetInches), "1234.500000");

    struct Read {
        const char* text;
        double station;  // or kEmpty
    };
    const Read reads[] = {
        {"1234.5", 1234.5},    {"1234.500000", 1234.5},  {"12+34.5", 1234.5},
        {"-0+50.0000", -50.0}, {"-12+34.5000", -1234.5}, {" 7 ", 7.0},
        {"12+", kEmpty},       {"+5", kEmpty},           {"1.5+3", kEmpty},
        {"12+3+4", kEmpty},    {"12+-3", kEmpty},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.text);
        const double read = readEditText(r.text, ValueKind::Station, kFeetInches);
        if (isEmpty(r.station)) {
            EXPECT_TRUE(isEmpty(read)) << read;
        } else {
            EXPECT_NEAR(read, r.station, 1e-9);
        }
    }
}

// Directions at the compass points and in every quadrant, as azimuths and
// as bearings.
TEST(ValueText, DirectionConversions) {
    EXPECT_DOUBLE_EQ(degreesToRadians(180.0), 3.141592654);  // the program's pi
    struct Case {
        double internal;
        double azimuth;  // degrees
        int quadrant;
        double bearing;  // degrees
    };
    const Case cases[] = {
        {kHalfPi, 0.0, 4, 0.0},  // due north is a north-west bearing of 0
        {0.0, 90.0, 1, 90.0},    // east
        {-kHalfPi, 180.0, 2, 0.0},
        {kPi, 270.0, 4, 90.0},  // west
        {kPi / 4.0, 45.0, 1, 45.0},
        {-kPi / 4.0, 135.0, 2, 45.0},
        {-3.0 * kPi / 4.0, 225.0, 3, 45.0},
        {3.0 * kPi / 4.0, 315.0, 4, 45.0},
        {kPi / 3.0, 30.0, 1, 30.0},
        {-kPi / 3.0, 150.0, 2, 30.0},
        {-2.0 * kPi / 3.0, 210.0, 3, 30.0},
        {5.0 * kPi / 6.0, 300.0, 4, 60.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.azimuth);
        EXPECT_NEAR(radiansToDegrees(internalToAzimuth(c.internal)), c.azimuth, 1e-7);
        EXPECT_LT(angleBetween(azimuthToInternal(degreesToRadians(c.azimuth)), c.internal), 1e-9);
        const Bearing bearing = internalToBearing(c.internal);
        EXPECT_EQ(bearing.quadrant, c.quadrant);
        EXPECT_NEAR(radiansToDegrees(bearing.angle), c.bearing, 1e-7);
        EXPECT_LT(angleBetween(bearingToInternal(bearing), c.internal), 1e-9);
    }
    // Outside (-pi, pi] a direction is taken a whole number of turns round.
    EXPECT_NEAR(azimuthDegrees(kPi / 4.0 + 3.0 * kTwoPi), 45.0, 1e-6);
    EXPECT_NEAR(azimuthDegrees(kPi / 4.0 - 2.0 * kTwoPi), 45.0, 1e-6);
    // A huge angle is wrapped at once (turn by turn it would never end).
    for (const double huge : {1e300, -1e300, 1e17}) {
        const double wrapped = normaliseAngle(huge);
        EXPECT_LE(std::fabs(wrapped), 3.141592664) << huge;
    }
}

TEST(ValueText, DirectionTexts) {
    struct Case {
        double azimuth;  // degrees
        const char* azimuthDisplay;
        const char* azimuthEdit;
        const char* bearingDisplay;
        const char* bearingEdit;
    };
    const Case cases[] = {
        {45.0 + 30.0 / 60.0 + 15.5 / 3600.0, "45\u00B0 30' 15\"", "45.301550",
         "N 45\u00B0 30' 15\" E", "145.301550"},
        {180.0 - (45.0 + 30.0 / 60.0 + 15.0 / 3600.0), "134\u00B0 29' 45\"", "134.294500",
         "S 45\u00B0 30' 15\" E", "245.301500"},
        {180.0 + 5.0 + 1.0 / 60.0, "185\u00B0 1' 0\"", "185.010000", "S 5\u00B0 1' 0\" W",
         "305.010000"},
        {360.0 - 89.5, "270\u00B0 30' 0\"", "270.300000", "N 89\u00B0 30' 0\" W", "489.300000"},
        {0.0, "0\u00B0 0' 0\"", "00.000000", "N 0\u00B0 0' 0\" W", "400.000000"},
        {90.0, "90\u00B0 0' 0\"", "90.000000", "N 90\u00B0 0' 0\" E", "190.000000"},
        // Seconds rounded to hundredths carry into minutes and degrees.
        {10.0 + 59.0 / 60.0 + 59.999 / 3600.0, "11\u00B0 0' 0\"", "11.000000",
         "N 11\u00B0 0' 0\" E", "111.000000"},
        {12.0 + 34.0 / 60.0 + 56.789 / 3600.0, "12\u00B0 34' 56\"", "12.345679",
         "N 12\u00B0 34' 56\" E", "112.345679"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.azimuthDisplay);
        const double internal = fromAzimuthDegrees(c.azimuth);
        EXPECT_EQ(displayText(internal, ValueKind::Direction, kFeetInches), c.azimuthDisplay);
        EXPECT_EQ(editText(internal, ValueKind::Direction, kFeetInches), c.azimuthEdit);
        EXPECT_EQ(displayText(internal, ValueKind::Direction, kBearing), c.bearingDisplay);
        EXPECT_EQ(editText(internal, ValueKind::Direction, kBearing), c.bearingEdit);
    }

    // A plain angle keeps its sign and is not turned into an azimuth.
    const double angle = degreesToRadians(-12.5);
    EXPECT_EQ(displayText(angle, ValueKind::Direction, kBearing, true), "-12\u00B0 30' 0\"");
    EXPECT_EQ(editText(angle, ValueKind::Direction, kBearing, true), "-12.300000");
    EXPECT_EQ(dmsEdit(5.5), "05.300000");
    EXPECT_EQ(dmsDisplay(-1e-9), "0\u00B0 0' 0\"");  // no sign on a zero
    EXPECT_EQ(dmsEdit(-1e-9), "00.000000");
}

TEST(ValueText, ReadsTypedDirections) {
    struct Case {
        const char* text;
        double azimuth;  // degrees, or kEmpty
    };
    const double dms = 45.0 + 30.0 / 60.0 + 15.0 / 3600.0;
    const Case azimuths[] = {
        {"45.3", 45.5},  // a single digit of minutes counts tenfold
        {"45.30155", 45.0 + 30.0 / 60.0 + 15.5 / 3600.0},
        {"45.301550", 45.0 + 30.0 / 60.0 + 15.5 / 3600.0},
        {"45.30151", 45.0 + 30.0 / 60.0 + 15.1 / 3600.0},
        {"45.3015", dms},
        {"45.30", 45.5},
        {"45.301", 45.0 + 30.0 / 60.0 + 10.0 / 3600.0},
        {"45", 45.0},
        {"45.", 45.0},
        {".3", 0.5},
        {" 245.3015 ", 245.0 + 30.0 / 60.0 + 15.0 / 3600.0},
        {"-45.3", 360.0 - 45.5},
        {"400", 40.0},
        {"45.3x", kEmpty},
        {"45:30", kEmpty},
        {"-", kEmpty},
        {".", kEmpty},
    };
    for (const Case& c : azimuths) {
        SCOPED_TRACE(c.text);
        const double read = readEditText(c.text, ValueKind::Direction, kFeetInches);
        if (isEmpty(c.azimuth)) {
            EXPECT_TRUE(isEmpty(read)) << read;
        } else {
            EXPECT_NEAR(azimuthDegrees(read), c.azimuth, 1e-7);
        }
    }

    const Case bearings[] = {
        {"45.3015", dms},  // one or two characters: quadrant 1
        {"5.3015", 5.0 + 30.0 / 60.0 + 15.0 / 3600.0},
        {"145.3015", dms},
        {"245.3015", 180.0 - dms},  // quadrant 2, south-east
        {"345.3015", 180.0 + dms},
        {"445.3015", 360.0 - dms},
        {"445", 315.0},  // no point: the whole text is before it
        {".3", 0.5},
        {"545.3015", kEmpty},  // no quadrant 5
        {"045.3015", kEmpty},
        {"x45.3015", kEmpty},
        {"1245.3015", kEmpty},  // more than three characters before the point
        {"-45.3", kEmpty},      // bearings carry no sign
    };
    for (const Case& c : bearings) {
        SCOPED_TRACE(c.text);
        const double read = readEditText(c.text, ValueKind::Direction, kBearing);
        if (isEmpty(c.azimuth)) {
            EXPECT_TRUE(isEmpty(read)) << read;
        } else {
            EXPECT_NEAR(azimuthDegrees(read), c.azimuth, 1e-7);
        }
    }

    // A plain angle reads as it is typed, sign and all, in either notation.
    for (const ValueFormat& format : {kFeetInches, kBearing}) {
        EXPECT_NEAR(radiansToDegrees(readEditText("-12.3", ValueKind::Direction, format, true)),
                    -12.5, 1e-9);
        EXPECT_NEAR(radiansToDegrees(readEditText("245.3", ValueKind::Direction, format, true)),
                    245.5, 1e-9);
    }
    // Fraction digits of a second beyond any use do no harm.
    const std::string longFraction = "45.3015" + std::string(5000, '1');
    EXPECT_NEAR(azimuthDegrees(readEditText(longFraction, ValueKind::Direction, kFeetInches)),
                45.0 + 30.0 / 60.0 + (15.0 + 1.0 / 9.0) / 3600.0, 1e-9);
}

// Reading the edit text of a value gives the value back as closely as the
// edit form shows it, and the edit text of that reads the same again.
TEST(ValueText, EditTextsReadBack) {
    std::vector<double> distances;
    for (int i = -400; i <= 400; ++i) {
        distances.push_back(i * 2.718281828 + i % 7 * 0.0131);
    }
    distances.insert(distances.end(), {0.0, 1e-9, -1e-9, 0.99999, 1e6 + 0.123456, -123456.789});
    for (const double v : distances) {
        SCOPED_TRACE(v);
        const std::string edit = editText(v, ValueKind::Distance, kFeetInches);
        const double back = readEditText(edit, ValueKind::Distance, kFeetInches);
        EXPECT_NEAR(back, v, kSixteenthFoot + 1e-9) << edit;
        EXPECT_EQ(editText(back, ValueKind::Distance, kFeetInches), edit);
        const double shown =
            readDisplayText(displayText(v, ValueKind::Distance, kFeetInches), kFeetInches);
        EXPECT_NEAR(shown, v, kSixteenthFoot + 1e-9);

        EXPECT_NEAR(readEditText(editText(v, ValueKind::Coordinate, kDecimal),
                                 ValueKind::Coordinate, kDecimal),
                    v, 0.5e-4 + 1e-9);
        EXPECT_NEAR(readDisplayText(displayText(v, ValueKind::Distance, kDecimal), kDecimal), v,
                    0.5e-4 + 1e-9);
        EXPECT_NEAR(
            readEditText(editText(v, ValueKind::Station, kDecimal), ValueKind::Station, kDecimal),
            v, 0.5e-6 + 1e-9);
        EXPECT_NEAR(readEditText(displayText(v, ValueKind::Station, kDecimal), ValueKind::Station,
                                 kDecimal),
                    v, 0.5e-4 + 1e-9);
    }

    for (int i = -500; i <= 500; ++i) {
        const double internal = i * (kPi / 500.0) + 0.000123 * (i % 11);
        SCOPED_TRACE(internal);
        for (const ValueFormat& format : {kFeetInches, kBearing}) {
            for (const bool plain : {false, true}) {
                const std::string edit = editText(internal, ValueKind::Direction, format, plain);
                const double back = readEditText(edit, ValueKind::Direction, format, plain);
                EXPECT_LT(angleBetween(back, internal), kHundredthSecond) << edit;
                EXPECT_EQ(editText(back, ValueKind::Direction, format, plain), edit);
            }
        }
    }
}

// Nothing a user can type makes a field misbehave: what cannot be read is
// empty.
TEST(ValueText, UnreadableTextsAreEmpty) {
    const std::string texts[] = {
        "abc",
        "5,5",
        "1e5",
        "--5",
        "5-",
        "5.6.x",
        "5.6.1.x",
        "+",
        "-",
        ".",
        "..",
        "...",
        "nan",
        "inf",
        "0x10",
        "\xC2\xB0",
        std::string(400, '9'),  // too large for a double
        "1" + std::string(400, '0') + ".5",
        "5.6." + std::string(400, '9'),
        std::string(10000, '.'),
        std::string("5\0"
                    "5",
                    3),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 20));
        for (const ValueFormat& format : {kFeetInches, kDecimal, kBearing}) {
            EXPECT_TRUE(isEmpty(readEditText(text, ValueKind::Distance, format)));
            EXPECT_TRUE(isEmpty(readEditText(text, ValueKind::Coordinate, format)));
            EXPECT_TRUE(isEmpty(readEditText(text, ValueKind::Direction, format)));
            EXPECT_TRUE(isEmpty(readEditText(text, ValueKind::Direction, format, true)));
            EXPECT_TRUE(isEmpty(readEditText(text, ValueKind::Station, format)));
            EXPECT_TRUE(isEmpty(readDisplayText(text, format)));
        }
    }
    // Display texts are no edit texts.
    for (const char* text : {"5 6", "5\"", "5' 6\"", "12\u00B0 30' 0\""}) {
        SCOPED_TRACE(text);
        for (const ValueKind kind : {ValueKind::Coordinate, ValueKind::Distance,
                                     ValueKind::Direction, ValueKind::Station}) {
            EXPECT_TRUE(isEmpty(readEditText(text, kind, kFeetInches)));
        }
    }

    // Large numbers that a double holds read as they are, and a direction
    // typed with twenty digits ends as a direction.
    EXPECT_DOUBLE_EQ(readEditText("1" + std::string(300, '0'), ValueKind::Distance, kDecimal),
                     1e300);
    const double turned = readEditText("99999999999999999999.0", ValueKind::Direction, kFeetInches);
    ASSERT_FALSE(isEmpty(turned));
    EXPECT_LE(std::fabs(turned), 3.141592664);
    // Degrees too large to turn into radians.
    EXPECT_TRUE(isEmpty(
        readEditText("1" + std::string(308, '0'), ValueKind::Direction, kFeetInches, true)));
}

TEST(ValueText, TypedCharacterFilter) {
    struct Case {
        char32_t character;
        bool plain;
        bool digitsOnly;
        bool noBlanks;
    };
    const Case cases[] = {
        {U'7', true, true, true},   {U'.', true, true, true},       {U'-', true, true, true},
        {U'+', true, true, true},   {U'\'', true, true, true},      {U'#', true, true, true},
        {U'$', true, true, true},   {U'%', true, true, true},       {U'\b', true, true, true},
        {U' ', true, false, false}, {U'a', true, false, true},      {U'"', true, false, true},
        {U',', true, false, true},  {U'\u00B0', true, false, true}, {U'\u0663', true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<std::uint32_t>(c.character));
        EXPECT_EQ(acceptsCharacter(c.character, false, false), c.plain);
        EXPECT_EQ(acceptsCharacter(c.character, true, false), c.digitsOnly);
        EXPECT_EQ(acceptsCharacter(c.character, false, true), c.noBlanks);
        EXPECT_EQ(acceptsCharacter(c.character, true, true), c.digitsOnly && c.noBlanks);
    }
}

}  // namespace
}  // namespace linvale::frontend::values
