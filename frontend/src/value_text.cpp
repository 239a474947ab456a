/*
 * Converts values held as doubles to and from the texts a field shows and edits: decimals, feet
 * and inches, degrees-minutes-seconds as azimuths or quadrant bearings, and stations written as
 * hundreds+rest. displayText and editText pick a writer by ValueKind and ValueFormat, and
 * readEditText and readDisplayText pick the reader that parses those forms back. Readers return
 * kEmpty for any text they reject instead of failing, and fromRecord and toRecord swap kEmpty with
 * the record's no-value marker at the storage boundary. Directions are kept in an internal angle
 * that the azimuth and bearing conversions translate. All number writing goes through to_chars, so
 * the process locale never changes the output.
 */
#include "linvale/frontend/value_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>
#include <utility>

#include "linvale/records.h"

namespace linvale::frontend::values {
namespace {

constexpr const char* kDegreeSign = "\xC2\xB0";
constexpr int kDecimalEditDecimals = 4;  // distances and coordinates typed as decimals
constexpr int kStationEditDecimals = 6;

// --- Writing numbers -----------------------------------------------------------

// The number with a decimal point and `decimals` places, as "%.*f" writes
// it in the C locale (to_chars never follows the process's locale).
std::string fixed(double value, int decimals) {
    // The longest fixed text of a double: 309 digits, a sign, a point and the
    // decimals (at most 15 here).
    std::array<char, 400> buffer{};
    // With a precision argument, to_chars writes exactly `decimals` places, rounding the last one.
    // If it fails, the result is an empty string rather than a partial number.
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::fixed, decimals);
    if (error != std::errc()) {
        return {};
    }
    return std::string(buffer.data(), end);
}

int clampDecimals(int decimals) {
    // Keeps the place count within what the buffer in fixed is sized for.
    return std::clamp(decimals, 0, 15);
}

std::string twoDigits(int value) {
    std::string text = std::to_string(value);
    // Pads a single digit to two, so 7 becomes "07". Edit texts use this for minutes, seconds and
    // hundredths.
    return text.size() < 2 ? "0" + text : text;
}

// --- Reading numbers -----------------------------------------------------------

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Digits with at most one decimal point and at least one digit ("5", "5.",
// ".5"); nothing else, and no number too large for a double.
std::optional<double> unsignedDecimal(std::string_view text) {
    // The scan lets through only digits and one point. A sign, an exponent or an "inf" or "nan"
    // word therefore never reaches from_chars, which would accept a leading minus and those words.
    bool digit = false;
    bool point = false;
    for (const char c : text) {
        if (isDigit(c)) {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digit) {
        return std::nullopt;
    }
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (error != std::errc() || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// An empty piece of a feet-and-inches text counts as 0.
std::optional<double> pieceOrZero(std::string_view piece) {
    return piece.empty() ? std::optional<double>(0.0) : unsignedDecimal(piece);
}

// A leading "-" off the text; true when there was one.
bool takeMinus(std::string_view& text) {
    if (!text.empty() && text.front() == '-') {
        text.remove_prefix(1);
        return true;
    }
    return false;
}

double finiteOrEmpty(double value) {
    // Turns an overflow, such as a huge hundreds count times 100, into kEmpty, so readers never
    // return infinity.
    return std::isfinite(value) ? value : kEmpty;
}

// [-]N[.N]
double readDecimal(std::string_view text) {
    text = trimBlanks(text);
    const bool negative = takeMinus(text);
    const std::optional<double> number = unsignedDecimal(text);
    if (!number) {
        return kEmpty;
    }
    return negative ? -*number : *number;
}

// A decimal number, or a station as its display text shows it: [-]H+R.
double readStation(std::string_view text) {
    text = trimBlanks(text);
    const std::size_t plus = text.find('+');
    if (plus == std::string_view::npos) {
        return readDecimal(text);
    }
    const bool negative = takeMinus(text);
    // plus was found before the minus was taken off, so its index moves down by one. For
    // "-12+34.5", plus is 3 and at is 2, giving hundreds "12" and rest "34.5", which reads as
    // -1234.5.
    const std::size_t at = plus - (negative ? 1 : 0);
    const std::string_view hundredsText = text.substr(0, at);
    // Only the rest may carry a point, so "1.5+20" is rejected. The rest is not limited to below
    // 100: "12+150" reads as 1350.
    if (hundredsText.find('.') != std::string_view::npos) {
        return kEmpty;
    }
    const std::optional<double> hundreds = unsignedDecimal(hundredsText);
    const std::optional<double> rest = unsignedDecimal(text.substr(at + 1));
    if (!hundreds || !rest) {
        return kEmpty;
    }
    const double value = finiteOrEmpty(*hundreds * 100.0 + *rest);
    return negative && !isEmpty(value) ? -value : value;
}

// --- Feet and inches ---------------------------------------------------------

struct FeetInches {
    bool negative = false;
    double feet = 0.0;  // whole feet (a double: no limit on the size)
    int inches = 0;
    int sixteenths = 0;
};

FeetInches splitFeetInches(double value) {
    FeetInches parts;
    const double magnitude = std::fabs(value);
    parts.feet = std::floor(magnitude);
    // The leftover fraction of a sixteenth rounds up whenever it exceeds 0.03125, not at a half.
    // For 5.26 ft, the inches are 3.12 and the sixteenths 1.92, giving 2 sixteenths, or 5' 3 1/8".
    const double inches = (magnitude - parts.feet) * 12.0;
    const double wholeInches = std::floor(inches);
    const double sixteenths = (inches - wholeInches) * 16.0;
    const double wholeSixteenths = std::floor(sixteenths);
    parts.inches = static_cast<int>(wholeInches);
    parts.sixteenths = static_cast<int>(wholeSixteenths);
    if (sixteenths - wholeSixteenths > 0.03125) {
        ++parts.sixteenths;
    }
    // Rounding up can reach 16 sixteenths, which carries into the inches; that carry can in turn
    // reach 12 inches, which carries into the feet.
    if (parts.sixteenths >= 16) {
        parts.sixteenths -= 16;
        ++parts.inches;
    }
    if (parts.inches >= 12) {
        parts.inches -= 12;
        parts.feet += 1.0;
    }
    // No "-0' 0"" for a value that shows as nothing.
    parts.negative = value < 0.0 && (parts.feet > 0.0 || parts.inches > 0 || parts.sixteenths > 0);
    return parts;
}

// The reduced fraction of n sixteenths (1 to 15): numerator and denominator.
std::pair<int, int> sixteenthsFraction(int sixteenths) {
    // Both numbers are halved while the numerator stays even: 12 becomes 6/8 and then 3/4, while
    // an odd count stays over 16.
    int numerator = sixteenths;
    int denominator = 16;
    while (numerator % 2 == 0 && denominator > 1) {
        numerator /= 2;
        denominator /= 2;
    }
    return {numerator, denominator};
}

// --- Degrees, minutes, seconds -------------------------------------------------

struct Dms {
    bool negative = false;
    double degrees = 0.0;  // whole degrees
    int minutes = 0;
    int seconds = 0;
    int hundredths = 0;
};

// Rounded to hundredths of a second, which carry into minutes and degrees.
Dms splitDms(double degrees) {
    constexpr double kHundredthsPerDegree = 360000.0;
    // Rounding the whole angle to hundredths of a second first lets every carry happen in one
    // count. For 29.999999 degrees, 10799999.64 hundredths round to 10800000, which shows as 30°
    // 0' 0".
    const double total = std::round(std::fabs(degrees) * kHundredthsPerDegree);
    Dms parts;
    parts.negative = degrees < 0.0 && total > 0.0;
    parts.degrees = std::floor(total / kHundredthsPerDegree);
    // Exact for any angle that still has hundredths of a second to show; kept
    // in range for the rest.
    const double rest = std::clamp(total - parts.degrees * kHundredthsPerDegree, 0.0, 359999.0);
    const int hundredths = static_cast<int>(rest);
    // The rest is split at 6000 hundredths per minute and 100 per second. For 45296, that is 7
    // minutes, 452 % 60 = 32 seconds and 96 hundredths.
    parts.minutes = hundredths / 6000;
    parts.seconds = hundredths / 100 % 60;
    parts.hundredths = hundredths % 100;
    return parts;
}

std::optional<double> parseDegrees(std::string_view text) {
    text = trimBlanks(text);
    const bool negative = takeMinus(text);
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view after =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // A bare "." or "-" is rejected, but ".3" reads as 0 degrees 30 minutes because an empty whole
    // part counts as 0.
    if (whole.empty() && after.empty()) {
        return std::nullopt;
    }
    if (!std::all_of(whole.begin(), whole.end(), isDigit) ||
        !std::all_of(after.begin(), after.end(), isDigit)) {
        return std::nullopt;
    }
    const std::optional<double> degrees = pieceOrZero(whole);
    if (!degrees) {
        return std::nullopt;
    }
    // Two digits of minutes, two of seconds (a single digit counts tenfold),
    // then a fraction of a second.
    const auto twoDigitValue = [](std::string_view digits) {
        if (digits.empty()) {
            return 0;
        }
        const int first = digits[0] - '0';
        return digits.size() == 1 ? first * 10 : first * 10 + (digits[1] - '0');
    };
    // In "12.3045", minutes is 30 and seconds 45, giving 12 + (45/60 + 30)/60 = 12.5125. Minutes
    // of 60 or more are not rejected, so "12.75" reads as 13.25 degrees.
    const int minutes = twoDigitValue(after.substr(0, 2));
    const std::string_view secondsAndFraction = after.size() > 2 ? after.substr(2) : "";
    const int seconds = twoDigitValue(secondsAndFraction.substr(0, 2));
    double fraction = 0.0;
    double scale = 1.0;
    if (secondsAndFraction.size() > 2) {
        for (const char c : secondsAndFraction.substr(2)) {
            scale /= 10.0;
            fraction += (c - '0') * scale;
        }
    }
    const double value = ((fraction + seconds) / 60.0 + minutes) / 60.0 + *degrees;
    return negative ? -value : value;
}

// Degrees to an angle in radians; empty when the result is not finite.
double radiansOrEmpty(std::optional<double> degrees) {
    return degrees ? finiteOrEmpty(degreesToRadians(*degrees)) : kEmpty;
}

double azimuthOrEmpty(double azimuth) {
    return isEmpty(azimuth) ? kEmpty : azimuthToInternal(azimuth);
}

// A typed bearing: the quadrant digit is the first of three characters
// before the point; one or two characters mean quadrant 1. Bearings carry
// no sign.
double readBearing(std::string_view text) {
    text = trimBlanks(text);
    // A minus is refused here because the angle part would otherwise accept it.
    if (text.empty() || text.front() == '-') {
        return kEmpty;
    }
    // With no point, the whole text counts. "245" is quadrant 2 with 45 degrees, and "45" keeps
    // Bearing's default quadrant. More than three characters before the point is rejected.
    const std::size_t beforePoint = std::min(text.find('.'), text.size());
    Bearing bearing;
    if (beforePoint > 3) {
        return kEmpty;
    }
    if (beforePoint == 3) {
        bearing.quadrant = text.front() - '0';
        if (bearing.quadrant < 1 || bearing.quadrant > 4) {
            return kEmpty;
        }
        text.remove_prefix(1);
    }
    bearing.angle = radiansOrEmpty(parseDegrees(text));
    return isEmpty(bearing.angle) ? kEmpty : bearingToInternal(bearing);
}

std::string directionDisplay(double value, const ValueFormat& format, bool plainAngle) {
    if (plainAngle) {
        return dmsDisplay(radiansToDegrees(value));
    }
    if (format.angleNotation == 1) {
        // The tables are indexed by quadrant minus one and place N or S in front and E or W after:
        // 1 is N..E, 2 is S..E, 3 is S..W and 4 is N..W. internalToBearing only ever gives
        // quadrants 1 to 4.
        static constexpr std::array<const char*, 4> kNorthSouth = {"N ", "S ", "S ", "N "};
        static constexpr std::array<const char*, 4> kEastWest = {" E", " E", " W", " W"};
        const Bearing bearing = internalToBearing(value);
        const auto q = static_cast<std::size_t>(bearing.quadrant - 1);
        return kNorthSouth[q] + dmsDisplay(radiansToDegrees(bearing.angle)) + kEastWest[q];
    }
    return dmsDisplay(radiansToDegrees(internalToAzimuth(value)));
}

std::string directionEdit(double value, const ValueFormat& format, bool plainAngle) {
    if (plainAngle) {
        return dmsEdit(radiansToDegrees(value));
    }
    if (format.angleNotation == 1) {
        const Bearing bearing = internalToBearing(value);
        // The quadrant digit goes in front of the two-digit degrees that dmsEdit pads to, making
        // the three characters before the point that readBearing looks for.
        return std::to_string(bearing.quadrant) + dmsEdit(radiansToDegrees(bearing.angle));
    }
    return dmsEdit(radiansToDegrees(internalToAzimuth(value)));
}

}  // namespace

double fromRecord(double recordValue) {
    // LV_NO_VALUE in a record becomes kEmpty, so the text functions show it as blank; toRecord
    // reverses this when storing.
    return recordValue == LV_NO_VALUE ? kEmpty : recordValue;
}

double toRecord(double value) {
    return isEmpty(value) ? LV_NO_VALUE : value;
}

// --- The field's texts ------------------------------------------------------

std::string displayText(double value, ValueKind kind, const ValueFormat& format, bool plainAngle) {
    // An empty or non-finite value shows as blank text for every kind.
    if (isEmpty(value) || !std::isfinite(value)) {
        return {};
    }
    switch (kind) {
        case ValueKind::Coordinate:
        case ValueKind::Distance:
            // Mode 0 writes feet and inches. Modes 1 to 3 write a plain decimal with the kind's
            // own place count, and any other mode shows nothing.
            if (format.distanceMode == 0) {
                return feetInchesDisplay(value);
            }
            if (format.distanceMode >= 1 && format.distanceMode <= 3) {
                const int decimals = kind == ValueKind::Coordinate ? format.coordinateDecimals
                                                                   : format.distanceDecimals;
                return fixed(value, clampDecimals(decimals));
            }
            return {};
        case ValueKind::Direction:
            return directionDisplay(value, format, plainAngle);
        case ValueKind::Station:
            return stationDisplay(value, format.distanceDecimals);
        case ValueKind::Text:
            break;
    }
    return fixed(value, 4);
}

std::string editText(double value, ValueKind kind, const ValueFormat& format, bool plainAngle) {
    if (isEmpty(value) || !std::isfinite(value)) {
        return {};
    }
    switch (kind) {
        case ValueKind::Coordinate:
        case ValueKind::Distance:
            if (format.distanceMode == 0) {
                return feetInchesEdit(value);
            }
            // Edit texts keep 4 places, and stations 6, whatever the format's decimals. Editing a
            // value shown with fewer places therefore does not cut it short.
            return fixed(value, kDecimalEditDecimals);
        case ValueKind::Direction:
            return directionEdit(value, format, plainAngle);
        case ValueKind::Station:
            return fixed(value, kStationEditDecimals);
        case ValueKind::Text:
            break;
    }
    return fixed(value, 4);
}

double readEditText(std::string_view text, ValueKind kind, const ValueFormat& format,
                    bool plainAngle) {
    switch (kind) {
        case ValueKind::Coordinate:
        case ValueKind::Distance:
            // Distances and coordinates always go through the feet-and-inches reader, whatever the
            // distanceMode. A text with fewer than two points is read there as a plain decimal, so
            // decimal edit texts read back too.
            return readFeetInchesEdit(text);
        case ValueKind::Direction:
            if (plainAngle) {
                return radiansOrEmpty(parseDegrees(text));
            }
            if (format.angleNotation == 1) {
                return readBearing(text);
            }
            // A typed azimuth in degrees becomes the internal angle, and kEmpty passes through
            // unchanged.
            return azimuthOrEmpty(radiansOrEmpty(parseDegrees(text)));
        case ValueKind::Station:
            return readStation(text);
        case ValueKind::Text:
            break;
    }
    return kEmpty;
}

double readDisplayText(std::string_view text, const ValueFormat& format) {
    if (format.distanceMode >= 1 && format.distanceMode <= 3) {
        return readDecimal(text);
    }
    if (format.distanceMode != 0) {
        return kEmpty;
    }
    return readFeetInchesDisplay(text);
}

// noBlanks refuses a space even when digitsOnly is off. With digitsOnly set, only digits and the
// characters in kAllowed, among them a backspace, pass.
bool acceptsCharacter(char32_t character, bool digitsOnly, bool noBlanks) {
    if (noBlanks && character == U' ') {
        return false;
    }
    if (!digitsOnly) {
        return true;
    }
    if (character >= U'0' && character <= U'9') {
        return true;
    }
    constexpr std::u32string_view kAllowed = U"\b#$%'+-.";
    return kAllowed.find(character) != std::u32string_view::npos;
}

// --- Feet and inches ---------------------------------------------------------

std::string feetInchesDisplay(double feet) {
    if (!std::isfinite(feet)) {
        return {};
    }
    const FeetInches parts = splitFeetInches(feet);
    // The inches always show, even without a fraction: 5.25 ft is 5' 3".
    std::string text =
        (parts.negative ? "-" : "") + fixed(parts.feet, 0) + "' " + std::to_string(parts.inches);
    if (parts.sixteenths != 0) {
        const auto [numerator, denominator] = sixteenthsFraction(parts.sixteenths);
        text += ' ' + std::to_string(numerator) + '/' + std::to_string(denominator);
    }
    return text + '"';
}

std::string feetInchesEdit(double feet) {
    if (!std::isfinite(feet)) {
        return {};
    }
    const FeetInches parts = splitFeetInches(feet);
    std::string text =
        (parts.negative ? "-" : "") + fixed(parts.feet, 0) + '.' + std::to_string(parts.inches);
    if (parts.sixteenths == 0) {
        return text + ".0";
    }
    const auto [numerator, denominator] = sixteenthsFraction(parts.sixteenths);
    return text + '.' + std::to_string(numerator) + '.' + std::to_string(denominator);
}

double readFeetInchesEdit(std::string_view text) {
    text = trimBlanks(text);
    if (text.empty()) {
        return kEmpty;
    }
    const bool negative = takeMinus(text);
    // A text with no digit at all, such as "..", is empty. A single piece may still be blank:
    // "5..8" is 5 feet, 0 inches and 8 sixteenths.
    if (std::none_of(text.begin(), text.end(), isDigit)) {
        return kEmpty;
    }
    const std::size_t first = text.find('.');
    const std::size_t second = first == std::string_view::npos ? first : text.find('.', first + 1);
    // With at most one point, the text is an ordinary decimal in feet, so "5.25" is 5.25 ft.
    if (second == std::string_view::npos) {
        const std::optional<double> number = unsignedDecimal(text);
        return number ? (negative ? -*number : *number) : kEmpty;
    }
    const std::optional<double> feet = pieceOrZero(text.substr(0, first));
    const std::optional<double> inches = pieceOrZero(text.substr(first + 1, second - first - 1));
    if (!feet || !inches) {
        return kEmpty;
    }
    const std::string_view rest = text.substr(second + 1);
    double fraction = 0.0;
    // The fraction point is searched from index 1, so a leading point never splits. Rest "1.8"
    // gives 1/8, a lone "3" gives 3 sixteenths, and "3." with its empty denominator counts as
    // 3/16.
    const std::size_t slash = rest.size() > 1 ? rest.find('.', 1) : std::string_view::npos;
    if (slash != std::string_view::npos) {
        const std::optional<double> numerator = unsignedDecimal(rest.substr(0, slash));
        const std::string_view denominatorText = rest.substr(slash + 1);
        const std::optional<double> denominator = denominatorText.empty()
                                                      ? std::optional<double>(16.0)
                                                      : unsignedDecimal(denominatorText);
        if (!numerator || !denominator) {
            return kEmpty;
        }
        // A zero denominator leaves the fraction at 0 instead of dividing.
        if (*denominator > 0.0) {
            fraction = *numerator / *denominator;
        }
    } else if (!rest.empty()) {
        const std::optional<double> sixteenths = unsignedDecimal(rest);
        if (!sixteenths) {
            return kEmpty;
        }
        fraction = *sixteenths / 16.0;
    }
    const double value = finiteOrEmpty((*inches + fraction) / 12.0 + *feet);
    return negative && !isEmpty(value) ? -value : value;
}

double readFeetInchesDisplay(std::string_view text) {
    text = trimBlanks(text);
    double value = 0.0;
    double sign = 1.0;
    bool read = false;
    // Pieces are read left to right, split at blanks. A piece ending in ' sets the feet and the
    // sign the later inch pieces take, and the other pieces add whole inches or a fraction. For
    // -5' 3 1/8", the value goes -5, then -5.25, then about -5.2604.
    while (!text.empty()) {
        const std::size_t blank = std::min(text.find_first_of(" \t"), text.size());
        std::string_view piece = text.substr(0, blank);
        text.remove_prefix(blank);
        text = trimBlanks(text);
        if (piece.back() == '\'') {
            piece.remove_suffix(1);
            sign = takeMinus(piece) ? -1.0 : 1.0;
            const std::optional<double> feet = unsignedDecimal(piece);
            if (!feet) {
                return kEmpty;
            }
            value = sign * *feet;
            read = true;
            continue;
        }
        const bool last = piece.back() == '"';
        if (last) {
            piece.remove_suffix(1);
        }
        if (!piece.empty()) {
            double inches = 0.0;
            const std::size_t slash = piece.find('/');
            if (slash != std::string_view::npos) {
                const std::optional<double> numerator = unsignedDecimal(piece.substr(0, slash));
                const std::optional<double> denominator = unsignedDecimal(piece.substr(slash + 1));
                if (!numerator || !denominator || *denominator == 0.0) {
                    return kEmpty;
                }
                inches = *numerator / *denominator;
            } else {
                const std::optional<double> whole = unsignedDecimal(piece);
                if (!whole) {
                    return kEmpty;
                }
                inches = *whole;
            }
            value += sign * inches / 12.0;
            read = true;
        }
        // A piece ending in " stops the reading, so anything after it is not read.
        if (last) {
            break;
        }
    }
    // A text such as a lone " reads no number and gives kEmpty.
    return read ? finiteOrEmpty(value) : kEmpty;
}

// --- Directions ----------------------------------------------------------------

double degreesToRadians(double degrees) {
    return degrees * kPi / 180.0;
}

double radiansToDegrees(double radians) {
    return radians * 180.0 / kPi;
}

double normaliseAngle(double radians) {
    if (!std::isfinite(radians)) {
        return radians;
    }
    // Whole turns off a large angle at once: one turn at a time would never
    // end for an angle typed with twenty digits.
    if (std::fabs(radians) > 1000.0) {
        // fmod keeps the sign and leaves less than one turn, so the loops below run at most a few
        // times.
        radians = std::fmod(radians, kTwoPi);
    }
    // The loops move the angle by whole turns into the range from -kLimit to kLimit.
    constexpr double kLimit = 3.141592664;
    while (radians > kLimit) {
        radians -= kTwoPi;
    }
    while (radians < -kLimit) {
        radians += kTwoPi;
    }
    return radians;
}

double azimuthToInternal(double azimuth) {
    return normaliseAngle(kHalfPi - azimuth);
}

double internalToAzimuth(double internal) {
    // The azimuth runs from kHalfPi the other way round, so internal kHalfPi gives azimuth 0. A
    // result within 1e-8 of zero snaps to 0 so it does not wrap to nearly a full turn, and a
    // negative result adds a turn.
    double azimuth = kHalfPi - normaliseAngle(internal);
    if (std::fabs(azimuth) < 1e-8) {
        azimuth = 0.0;
    }
    if (azimuth < 0.0) {
        azimuth += kTwoPi;
    }
    return azimuth;
}

Bearing internalToBearing(double internal) {
    Bearing bearing;
    // c is the offset from the internal kHalfPi direction. Within a quarter turn it gives quadrant
    // 1 if negative and 4 otherwise. Beyond that, the offset is taken from the opposite direction,
    // giving 3 or 2, and the bearing angle is its size.
    double c = normaliseAngle(internal - kHalfPi);
    if (std::fabs(c) > kHalfPi) {
        c = normaliseAngle(internal + kHalfPi);
        bearing.quadrant = c < 0.0 ? 3 : 2;
    } else {
        bearing.quadrant = c < 0.0 ? 1 : 4;
    }
    bearing.angle = std::fabs(c);
    return bearing;
}

double bearingToInternal(const Bearing& bearing) {
    const double b = bearing.angle;
    // Each case undoes the matching branch of internalToBearing. Any quadrant outside 2 to 4 uses
    // the quadrant 1 formula.
    switch (bearing.quadrant) {
        case 2:
            return normaliseAngle(b - kHalfPi);
        case 3:
            return normaliseAngle(-b - kHalfPi);
        case 4:
            return normaliseAngle(b + kHalfPi);
        default:
            return normaliseAngle(kHalfPi - b);
    }
}

std::string dmsDisplay(double degrees) {
    if (!std::isfinite(degrees)) {
        return {};
    }
    const Dms parts = splitDms(degrees);
    // Hundredths are left out rather than rounded into the seconds, so 45.96 seconds shows as 45".
    return (parts.negative ? "-" : "") + fixed(parts.degrees, 0) + kDegreeSign + ' ' +
           std::to_string(parts.minutes) + "' " + std::to_string(parts.seconds) + '"';
}

std::string dmsEdit(double degrees) {
    if (!std::isfinite(degrees)) {
        return {};
    }
    const Dms parts = splitDms(degrees);
    std::string whole = fixed(parts.degrees, 0);
    // Degrees are padded to at least two digits: 5.5 degrees is "05.300000".
    if (whole.size() < 2) {
        whole.insert(0, 1, '0');
    }
    return (parts.negative ? "-" : "") + whole + '.' + twoDigits(parts.minutes) +
           twoDigits(parts.seconds) + twoDigits(parts.hundredths);
}

double readDegrees(std::string_view text) {
    const std::optional<double> degrees = parseDegrees(text);
    return degrees ? finiteOrEmpty(*degrees) : kEmpty;
}

// --- Stations ------------------------------------------------------------------

std::string stationDisplay(double station, int decimals) {
    if (!std::isfinite(station)) {
        return {};
    }
    decimals = clampDecimals(decimals);
    // The rest after the hundreds, padded to two whole digits.
    const std::size_t width = decimals > 0 ? static_cast<std::size_t>(decimals) + 3 : 2;
    const double magnitude = std::fabs(station);
    const double rest = std::fmod(magnitude, 100.0);
    // For 1234.5 with 4 places, width is 7, the rest is "34.5000" and the hundreds are 12, giving
    // 12+34.5000.
    double hundreds = std::round((magnitude - rest) / 100.0);
    std::string restText = fixed(rest, decimals);
    if (restText.size() > width) {
        // Rounded up to a whole hundred: 1299.99999 is 13+00.0000, not 12+100.0000.
        hundreds += 1.0;
        restText = fixed(0.0, decimals);
    }
    // A short rest is padded in front: 1205 with 4 places gives "05.0000".
    if (restText.size() < width) {
        restText.insert(0, width - restText.size(), '0');
    }
    // A value that shows as 0+00 loses its minus, so -0.00001 with 2 places shows 0+00.00.
    const bool showsZero = hundreds == 0.0 && restText.find_first_not_of("0.") == std::string::npos;
    return (station < 0.0 && !showsZero ? "-" : "") + fixed(hundreds, 0) + '+' + restText;
}

}  // namespace linvale::frontend::values
