#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "format/units.h"
#include "linvale/linvale.h"

namespace linvale::units {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Packed values are compared at the precision they are written in (5 decimals).
constexpr double kPackedTolerance = 5e-9;

TEST(PackedDegrees, PackWithCarries) {
    struct Case {
        double degrees;
        double packed;
    };
    const Case cases[] = {
        {0.5, 0.30000},            // 30 minutes
        {10.9999999, 11.00000},    // tenths carry into seconds, minutes, degrees
        {-10.9999999, -11.00000},  // the same mirrored
        {123.0 + 45.0 / 60 + 6.7 / 3600, 123.45067},
        {-(12.0 + 30.0 / 60 + 15.2 / 3600), -12.30152},
        {45.0 + 59.0 / 60 + 59.96 / 3600, 46.00000},  // 59.96" rounds to a full minute and degree
        {359.9999, 359.59596},
        {0.0, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(packDegrees(c.degrees), c.packed, kPackedTolerance) << c.degrees;
    }
}

// Regression: a tenths carry in the last seconds of a minute carried the
// minute into the degree although the seconds stayed below 60, so every
// angle from X 59'49.95" to X 59'59.94" gained 0.4 (10.59590 became 10.99590).
// Checked over the whole band against whole tenths of a second counted in
// integers, for both signs.
TEST(PackedDegrees, TenthsCarryAtTheEndOfAMinute) {
    for (const int degrees : {0, 10, 131, 359}) {
        for (const int minutes : {0, 29, 59}) {
            for (int k = 0; k < 1100; ++k) {
                // 49.003" to 59.993" in steps of a hundredth: never a tie.
                const double seconds = 49.0 + k * 0.01 + 0.003;
                const long tenths = std::lround((degrees * 3600.0 + minutes * 60.0 + seconds) * 10);
                const double expected = static_cast<double>(tenths / 36000) +
                                        static_cast<double>(tenths / 600 % 60) * 0.01 +
                                        static_cast<double>(tenths / 10 % 60) * 0.0001 +
                                        static_cast<double>(tenths % 10) * 0.00001;
                const double value = degrees + minutes / 60.0 + seconds / 3600.0;
                ASSERT_NEAR(packDegrees(value), expected, kPackedTolerance)
                    << degrees << " " << minutes << "' " << seconds << "\"";
                ASSERT_NEAR(packDegrees(-value), -expected, kPackedTolerance)
                    << -degrees << " " << minutes << "' " << seconds << "\"";
            }
        }
    }
    // The same carry in a conversion from gons and in a half-circle turn.
    double fromGons = 12.2219;
    ASSERT_TRUE(convertAngle(fromGons, 'G', 'D'));
    EXPECT_NEAR(fromGons, 10.59590, kPackedTolerance);
    EXPECT_NEAR(halfTurn(131.5959, 'D'), 311.5959, kPackedTolerance);
}

TEST(PackedDegrees, UnpackKeepsTheSign) {
    struct Case {
        double packed;
        double degrees;
    };
    const Case cases[] = {
        {-0.30000, -0.5},       {123.45067, 123.0 + 45.0 / 60 + 6.7 / 3600},
        {90.0, 90.0},           {89.59580, 89.0 + 59.0 / 60 + 58.0 / 3600},
        {-999999.0, -999999.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(unpackDegrees(c.packed), c.degrees, 1e-12) << c.packed;
    }
    // Packing what was unpacked gives the packed value back.
    for (double packed : {0.00001, 12.30152, 271.15583, 359.59599}) {
        EXPECT_NEAR(packDegrees(unpackDegrees(packed)), packed, kPackedTolerance) << packed;
    }
}

// Unpacking reads the digits of the value's eight-decimal text: the result
// is, to the bit, that of the text read with the standard conversions, for
// angles, for values whose eighth decimal rounds up into the seconds, for
// huge values and for the marker of an empty value.
TEST(PackedDegrees, UnpackReadsTheEightDecimalText) {
    auto fromText = [](double packed) {
        char text[400];
        const auto res =
            std::to_chars(text, text + sizeof text, std::fabs(packed), std::chars_format::fixed, 8);
        const char* dot = res.ptr - 9;  // "....D.dddddddd"
        const double degrees = std::strtod(std::string(text, dot - text).c_str(), nullptr);
        const double minutes = std::strtod(std::string(dot + 1, 2).c_str(), nullptr);
        const std::string seconds = std::string(dot + 3, 2) + "." + std::string(dot + 5, 4);
        const double result =
            degrees + minutes / 60.0 + std::strtod(seconds.c_str(), nullptr) / 3600.0;
        return std::signbit(packed) ? -result : result;
    };
    std::mt19937_64 random(22);
    std::vector<double> values = {0.0,         -0.0, 359.59599, 12.345678995, -0.000000005,
                                  LV_NO_VALUE, 1e12, -3.5e15,   1e300};
    for (int i = 0; i < 100000; ++i) {
        values.push_back(std::uniform_real_distribution<double>(-400.0, 400.0)(random));
    }
    for (const double packed : values) {
        const double expected = fromText(packed);
        const double got = unpackDegrees(packed);
        ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << packed;
    }
}

TEST(Units, AngleConversionTable) {
    struct Case {
        char from;
        char to;
        double in;
        double out;
    };
    // Right angles in every unit, and a few odd values checked by hand.
    const Case cases[] = {
        {'D', 'G', 90.0, 100.0},
        {'D', 'L', 90.0, 1500.0},
        {'D', 'M', 90.0, 1600.0},
        {'G', 'D', 100.0, 90.0},
        {'G', 'L', 100.0, 1500.0},
        {'G', 'M', 100.0, 1600.0},
        {'I', 'D', 45.5, 45.30000},
        {'I', 'G', 90.0, 100.0},
        {'I', 'L', 90.0, 1500.0},
        {'I', 'M', 90.0, 1600.0},
        {'L', 'D', 1500.0, 90.0},
        {'L', 'G', 1500.0, 100.0},
        {'L', 'M', 1500.0, 1600.0},
        {'M', 'D', 1600.0, 90.0},
        {'M', 'G', 1600.0, 100.0},
        {'M', 'L', 1600.0, 1500.0},
        {'D', 'G', 45.30000, 50.55555555555556},
        {'G', 'D', 50.0, 45.0},
        {'G', 'G', 123.456, 123.456},
    };
    for (const Case& c : cases) {
        double v = c.in;
        ASSERT_TRUE(convertAngle(v, c.from, c.to)) << c.from << "->" << c.to;
        EXPECT_NEAR(v, c.out, 1e-9) << c.from << "->" << c.to << " of " << c.in;
    }
    double v = 1.0;
    EXPECT_FALSE(convertAngle(v, 'D', 'I')) << "decimal degrees are never a job unit";
    EXPECT_FALSE(convertAngle(v, 'X', 'D'));
    EXPECT_EQ(v, 1.0);
}

TEST(Units, DistanceConversionTable) {
    struct Case {
        char from;
        char to;
        double out;  // of 100 units
    };
    const Case cases[] = {
        {'F', 'M', 30.48006095},
        {'N', 'M', 30.48},
        {'M', 'F', 100.0 / 0.3048006095},
        {'M', 'N', 100.0 / 0.3048},
        {'N', 'F', 100.0 * 0.3048 / 0.3048006095},
        {'F', 'N', 100.0 * 0.3048006095 / 0.3048},
        {'M', 'M', 100.0},
    };
    for (const Case& c : cases) {
        double v = 100.0;
        ASSERT_TRUE(convertDistance(v, c.from, c.to));
        EXPECT_DOUBLE_EQ(v, c.out) << c.from << "->" << c.to;
    }
    double v = 1.0;
    EXPECT_FALSE(convertDistance(v, 'M', 'Y'));
}

TEST(Units, HalfTurnStaysInsideTheCircle) {
    struct Case {
        char unit;
        double in;
        double out;
    };
    const Case cases[] = {
        {'D', 90.0, 270.0},  {'D', 270.30150, 90.30150}, {'D', 180.0, 0.0},    {'G', 300.0, 100.0},
        {'G', 100.0, 300.0}, {'L', 4000.0, 1000.0},      {'M', 100.0, 3300.0}, {'M', 3200.0, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(halfTurn(c.in, c.unit), c.out, kPackedTolerance) << c.unit << " " << c.in;
    }
}

TEST(Units, InternalToRadian) {
    EXPECT_DOUBLE_EQ(InternalToRadian('G', 100.0), kPi / 2);
    EXPECT_DOUBLE_EQ(InternalToRadian('D', 180.0), kPi);
    EXPECT_NEAR(InternalToRadian('D', 57.17448), 1.0, 1e-6);  // 57°17'44.8"
    EXPECT_DOUBLE_EQ(InternalToRadian('L', 3000.0), kPi);
    EXPECT_DOUBLE_EQ(InternalToRadian('M', 3200.0), kPi);
    EXPECT_EQ(InternalToRadian('I', 90.0), 0.0);
    EXPECT_EQ(InternalToRadian('x', 90.0), 0.0);
    double back = 0.0;
    ASSERT_TRUE(fromRadians('D', kPi / 4, back));
    EXPECT_NEAR(back, 45.0, kPackedTolerance);
}

}  // namespace
}  // namespace linvale::units
