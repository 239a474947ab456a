/*
 * Converts survey angles and distances between unit letters. Degree angles in a job are kept
 * packed as DDD.MMSSs, so each conversion into or out of 'D' goes through unpackDegrees or
 * packDegrees. Gons and both mil systems are plain multiples, converted directly or by way of
 * radians with the factors in units.h. halfTurn, toRadians and fromRadians follow the same packing
 * rule for job-unit angles, and InternalToRadian exports toRadians to C callers.
 */
#include "format/units.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "linvale/linvale.h"
#include "linvale/platform/text.h"

namespace linvale::units {

namespace {

// Reads `count` decimal digits as a number.
double digitsValue(const char* p, int count) {
    double v = 0.0;
    for (int i = 0; i < count; ++i) {
        v = v * 10.0 + (p[i] - '0');
    }
    return v;
}

}  // namespace

// Only the magnitude is split into fields and the sign is restored at the end, so -10.3030 unpacks
// to -10.508333. NaN and infinities come back unchanged.
double unpackDegrees(double packed) {
    // The packed value is read through its eight-decimal text, so that the
    // minutes and seconds digits are exactly those a surveyor sees.
    if (!std::isfinite(packed)) {
        return packed;
    }
    // Degrees, minutes and seconds as whole numbers of the digits; a value
    // too large for them goes through the text.
    if (std::uint64_t digits = 0; platform::fixedDigits(std::fabs(packed), 8, digits)) {
        const double degrees = static_cast<double>(digits / 100000000);
        const double minutes = static_cast<double>(digits / 1000000 % 100);
        const double seconds = static_cast<double>(digits % 1000000) / 1e4;
        const double result = degrees + minutes / 60.0 + seconds / 3600.0;
        return std::signbit(packed) ? -result : result;
    }
    char text[platform::kFixedTextSize];
    const char* end = platform::writeFixed(text, std::fabs(packed), 8);
    // The last nine characters are the point and its eight decimals, so everything before dot is
    // degree digits.
    const char* dot = end - 9;  // "....D.dddddddd"
    // Whole numbers of up to 15 digits, and such a number of ten-thousandths,
    // are exact doubles: the sums below read them as a decimal reader would.
    double degrees = 0.0;
    if (dot - text <= 15) {
        degrees = digitsValue(text, static_cast<int>(dot - text));
    } else {
        std::from_chars(text, dot, degrees);
    }
    const char* d = dot + 1;
    // The first two decimals are minutes and the next six are seconds in ten-thousandths.
    const double minutes = digitsValue(d, 2);
    const double seconds = digitsValue(d + 2, 6) / 1e4;  // "SS.SSSS"
    const double result = degrees + minutes / 60.0 + seconds / 3600.0;
    return std::signbit(packed) ? -result : result;
}

// std::trunc cuts toward zero, so for a negative input every part (minutes, seconds and tenths) is
// negative too and the packed sum keeps one sign. For example, 10.5 gives whole 10, minutes 30 and
// no seconds, and packs to 10.30.
double packDegrees(double degrees) {
    const double whole = std::trunc(degrees);
    const double minutesAll = (degrees - whole) * 60.0;
    const double minutes = std::trunc(minutesAll);
    const double secondsAll = (minutesAll - minutes) * 60.0;
    const double seconds = std::trunc(secondsAll);
    const double tenths = std::round((secondsAll - seconds) * 10.0);  // halves away from zero
    // A tenth that rounds up to 10 does not fit in one decimal digit, so it is carried below as a
    // whole second.
    if (std::fabs(tenths) < 10.0) {
        return whole + minutes * 0.01 + seconds * 0.0001 + tenths * 0.00001;
    }
    // A full tenth: carry one second, then sixty seconds into a minute and
    // sixty minutes into a degree.
    const bool negative = degrees < 0.0;
    double value = whole + minutes * 0.01 + seconds * 0.0001 + (negative ? -0.0001 : 0.0001);
    // Only a second carried into a full minute can carry a minute into a
    // full degree: 10 59'58.96" packs to 10.59590, not to 11 degrees.
    double intPart = 0.0;
    // The 0.005 margin lets a fraction meant to be .60 but stored slightly below it still count as
    // sixty. For example, 10°58'59.96" first becomes 10.5860. The fraction of 1058.60 reaches .6,
    // so a minute is added and sixty seconds removed, giving 10.59, whose .59 stays below .6.
    if (!negative) {
        if (std::modf(value * 100.0, &intPart) + 0.005 >= 0.6) {
            // Adds one minute (0.01) and removes sixty seconds (0.006).
            value += 0.01 - 0.006;
            if (std::modf(value, &intPart) + 0.005 >= 0.6) {
                // Adds one degree and removes sixty minutes (0.6), so 10.60 becomes 11.0.
                value += 1.0 - 0.6;
            }
        }
    } else {
        // Mirrors the positive case with every test and step negated.
        if (std::modf(value * 100.0, &intPart) - 0.005 <= -0.6) {
            value -= 0.01 - 0.006;
            if (std::modf(value, &intPart) - 0.005 <= -0.6) {
                value -= 1.0 - 0.6;
            }
        }
    }
    return value;
}

// A same-letter pair succeeds only for the three known letters, leaving the value as it is; any
// other same-letter pair fails. Conversions between the two feet go through their metre factors,
// so 100 'N' becomes 100 × 0.3048 / 0.3048006095 in 'F'.
bool convertDistance(double& value, char from, char to) {
    if (from == to) {
        return from == 'M' || from == 'F' || from == 'N';
    }
    if (from == 'F' && to == 'M') {
        value *= kUsSurveyFoot;
    } else if (from == 'N' && to == 'M') {
        value *= kInternationalFoot;
    } else if (from == 'M' && to == 'F') {
        value /= kUsSurveyFoot;
    } else if (from == 'M' && to == 'N') {
        value /= kInternationalFoot;
    } else if (from == 'N' && to == 'F') {
        value = value * kInternationalFoot / kUsSurveyFoot;
    } else if (from == 'F' && to == 'N') {
        value = value * kUsSurveyFoot / kInternationalFoot;
    } else {
        return false;
    }
    return true;
}

// Unlike convertDistance, a same-letter pair succeeds for any letter, known or not. A 'D' source
// is unpacked first and a 'D' target is packed last: 'D' 90.0000 to 'G' gives 100, and 'G' 100 to
// 'D' gives 90.0000. No case has 'I' as a target, so such a request fails unless the source is
// also 'I'.
bool convertAngle(double& value, char from, char to) {
    if (from == to) {
        return true;
    }
    // Keeps a copy of the input, because value is overwritten in place.
    const double v = value;
    switch (from) {
        case 'D':
            switch (to) {
                case 'G':
                    value = unpackDegrees(v) * kDegreesToGons;
                    return true;
                case 'L':
                    value = unpackDegrees(v) * kDegreesToRadians * kRadiansToMils6000;
                    return true;
                case 'M':
                    value = unpackDegrees(v) * kDegreesToMils6400;
                    return true;
                default:
                    return false;
            }
        case 'G':
            switch (to) {
                case 'D':
                    value = packDegrees(v * kGonsToDegrees);
                    return true;
                case 'L':
                    value = v * kGonsToRadians * kRadiansToMils6000;
                    return true;
                case 'M':
                    value = v * kGonsToMils6400;
                    return true;
                default:
                    return false;
            }
        case 'I':
            switch (to) {
                case 'D':
                    value = packDegrees(v * kDegreesToRadians * kRadiansToDegrees);
                    return true;
                case 'G':
                    value = v * kDegreesToRadians * kRadiansToGons;
                    return true;
                case 'L':
                    value = v * kDegreesToRadians * kRadiansToMils6000;
                    return true;
                case 'M':
                    value = v * kDegreesToRadians * kRadiansToMils6400;
                    return true;
                default:
                    return false;
            }
        case 'L':
            switch (to) {
                case 'D':
                    value = packDegrees(v * kMils6000ToRadians * kRadiansToDegrees);
                    return true;
                case 'G':
                    value = v * kMils6000ToRadians * kRadiansToGons;
                    return true;
                case 'M':
                    value = v * kMils6000ToRadians * kRadiansToMils6400;
                    return true;
                default:
                    return false;
            }
        case 'M':
            switch (to) {
                case 'D':
                    value = packDegrees(v * kMils6400ToDegrees);
                    return true;
                case 'G':
                    value = v * kMils6400ToGons;
                    return true;
                case 'L':
                    value = v * kMils6400ToRadians * kRadiansToMils6000;
                    return true;
                default:
                    return false;
            }
        default:
            return false;
    }
}

// Adds a half circle and wraps once, so the result lies in [0, full circle) only when the input
// did. For example, 'G' 300 gives 100 and 'D' 270.0000 gives 90.0000. An unknown letter returns
// the value unchanged.
double halfTurn(double value, char angleUnit) {
    switch (angleUnit) {
        case 'D': {
            double degrees = unpackDegrees(value) + 180.0;
            if (degrees >= 360.0) {
                degrees -= 360.0;
            }
            return packDegrees(degrees);
        }
        case 'G':
            return value + 200.0 >= 400.0 ? value + 200.0 - 400.0 : value + 200.0;
        case 'L':
            return value + 3000.0 >= 6000.0 ? value + 3000.0 - 6000.0 : value + 3000.0;
        case 'M':
            return value + 3200.0 >= 6400.0 ? value + 3200.0 - 6400.0 : value + 3200.0;
        default:
            return value;
    }
}

// Only 'D' needs unpacking. An unknown letter gives 0.0, which looks the same as a real zero
// angle.
double toRadians(char angleUnit, double value) {
    switch (angleUnit) {
        case 'D':
            return unpackDegrees(value) * kDegreesToRadians;
        case 'G':
            return value * kGonsToRadians;
        case 'L':
            return value * kMils6000ToRadians;
        case 'M':
            return value * kMils6400ToRadians;
        default:
            return 0.0;
    }
}

// out is written only for a known letter, so on false it keeps whatever it held before.
bool fromRadians(char angleUnit, double radians, double& out) {
    switch (angleUnit) {
        case 'D':
            out = packDegrees(radians * kRadiansToDegrees);
            return true;
        case 'G':
            out = radians * kRadiansToGons;
            return true;
        case 'L':
            out = radians * kRadiansToMils6000;
            return true;
        case 'M':
            out = radians * kRadiansToMils6400;
            return true;
        default:
            return false;
    }
}

}  // namespace linvale::units

// The C export of toRadians, with the same 0.0 result for an unknown letter.
extern "C" LINVALE_API double InternalToRadian(char angleUnit, double value) {
    return linvale::units::toRadians(angleUnit, value);
}
