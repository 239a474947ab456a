// The texts of the value field: how a coordinate, distance, direction or
// station held in internal units is shown while the field has no focus
// (display text), how it is shown while it is typed (edit text), and how a
// typed or shown text is read back into a number. The desktop program's
// value field, find and replace, COGO and linvale-cli all go through these
// functions, so a value reads the same everywhere.
//
// Units: distances and coordinates in the job's distance unit, stations in
// the same unit, directions and plain angles in radians. A direction is held
// as a mathematical angle, counter-clockwise from the +Easting axis; the user
// sees it as an azimuth (clockwise from north) or a bearing. A plain angle is
// shown and typed in degrees without that conversion.
//
// Texts are UTF-8; the degree sign is U+00B0. Numbers are written and read
// with a decimal point whatever the process's locale.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

namespace linvale::frontend {

enum class ValueKind { Text = 0, Coordinate = 1, Distance = 2, Direction = 3, Station = 4 };

// The owner's answers to the format questions of a value field. The record
// list view answers distance mode and angle notation from its settings and 4
// for every count of decimals; these are the defaults.
struct ValueFormat {
    int distanceMode = 0;        // 0 feet and inches, 1 to 3 decimal
    int angleNotation = 0;       // 0 azimuth, 1 bearing
    int distanceDecimals = 4;    // decimal display of distances and stations
    int coordinateDecimals = 4;  // decimal display of coordinates
    int angleDecimals = 4;       // answered, but directions always show DMS
    int tenthsOfSeconds = 4;     // answered, but directions always show DMS

    bool operator==(const ValueFormat&) const = default;
};

namespace values {

// A field that holds nothing holds this double (the one whose bit pattern is
// 36A00001262D4AB6 hexadecimal, about 1.4013e-45); a value equal to it is
// empty. Records mark the same state with LV_NO_VALUE.
inline constexpr double kEmpty = std::bit_cast<double>(std::uint64_t{0x36A00001262D4AB6});

constexpr bool isEmpty(double value) {
    return value == kEmpty;
}
// LV_NO_VALUE from a record becomes empty, and empty becomes LV_NO_VALUE.
double fromRecord(double recordValue);
double toRecord(double value);

// --- The field's texts ------------------------------------------------------

// The text shown while the field has no focus. Empty and non-finite values
// show as an empty text.
//  - Coordinate, Distance: distance mode 0 the feet-and-inches display form;
//    modes 1 to 3 the number with the coordinate or distance decimals; any
//    other mode an empty text.
//  - Direction: the azimuth or bearing display form, or with `plainAngle`
//    the angle in degrees, minutes and seconds without conversion.
//  - Station: "12+34.5000" (hundreds, "+", the rest padded to two whole
//    digits, with the distance decimals); a negative station has a leading
//    "-" ("-0+50.0000").
//  - Text: the number with 4 decimals.
std::string displayText(double value, ValueKind kind, const ValueFormat& format,
                        bool plainAngle = false);

// The text shown while the field is being typed in. Empty and non-finite
// values give an empty text.
//  - Coordinate, Distance: mode 0 the feet-and-inches edit form, any other
//    mode the number with 4 decimals.
//  - Direction: the DMS edit form, for a bearing with the quadrant digit in
//    front of it.
//  - Station: the number with 6 decimals.
//  - Text: the number with 4 decimals.
std::string editText(double value, ValueKind kind, const ValueFormat& format,
                     bool plainAngle = false);

// Reads a typed text by the kind's reading; empty for an empty text, for a
// text that cannot be read, for a number too large for a double and for the
// Text kind (it holds no number). Blanks around the text are ignored.
//  - Coordinate, Distance (every distance mode): [-]N or [-]N.N decimal, or
//    [-]F.I.R feet, inches and a fraction of an inch (readFeetInchesEdit).
//  - Direction: [-]D[.MMSSf...] (readDegrees), taken as an azimuth, as a
//    bearing (a third character before the point is the quadrant digit) or
//    with `plainAngle` as it is.
//  - Station: a decimal number, or [-]H+R as the display text shows it.
double readEditText(std::string_view text, ValueKind kind, const ValueFormat& format,
                    bool plainAngle = false);

// Reads a distance as its display text shows it (find and replace): modes 1
// to 3 a decimal number; mode 0 the feet-and-inches display form
// (readFeetInchesDisplay); any other mode empty.
double readDisplayText(std::string_view text, const ValueFormat& format);

// Whether a typed character may go into a field with these options. Digits
// only lets through digits, backspace, "#", "$", "%", "'", "+", "-" and ".";
// no blanks keeps out the blank.
bool acceptsCharacter(char32_t character, bool digitsOnly, bool noBlanks);

// --- Feet and inches ---------------------------------------------------------
//
// A value in feet is split into whole feet, whole inches and sixteenths of
// an inch. The sixteenths go up by one as soon as what is left over exceeds
// 0.03125 of a sixteenth (so a value a hair below a sixteenth shows that
// sixteenth); 16 sixteenths carry into the inches and 12 inches into the
// feet: 15.9999 shows 16' 0". The fraction is written reduced: 8 sixteenths
// are 1/2, 3 sixteenths 3/16.

// "5' 6\"", "0' 0 1/2\"", "-0' 0 3/8\""; a value that shows as 0' 0" has
// no sign.
std::string feetInchesDisplay(double feet);
// "5.6.1.2" for 5' 6 1/2"; a whole number of inches ends in ".0" ("5.6.0"
// for 5' 6"), because a text with a single point reads as decimal feet.
std::string feetInchesEdit(double feet);

// [-]N and [-]N.N are decimal feet. With two or more points: feet before the
// first, inches before the second, and then the fraction of an inch: "1.2"
// is 1/2, "1." is 1/16 (the denominator defaults to 16), "8" is 8/16; a
// denominator of 0 gives no fraction. An empty feet or inches piece counts
// as 0. "5.6.1.2", "5.6.8" and "5.6.1." are 5.541666..., 5.541666... and
// 5.505208... feet.
double readFeetInchesEdit(std::string_view text);

// Pieces separated by blanks: a piece ending in "'" sets the feet; the other
// pieces add inches ("6") or fractions of an inch ("1/2"); a piece ending
// in '"' is the last one read. A "-" in front of the feet makes the inches
// that follow negative too, so "-5' 6\"" reads as -5.5 like the display
// form of -5.5 shows it.
double readFeetInchesDisplay(std::string_view text);

// --- Directions ----------------------------------------------------------------
//
// Degrees and radians convert with pi taken as 3.141592654, as the program
// always has; angles wrap with 6.283185308.

inline constexpr double kPi = 3.141592654;
inline constexpr double kHalfPi = 1.570796327;
inline constexpr double kTwoPi = 6.283185308;

double degreesToRadians(double degrees);
double radiansToDegrees(double radians);
// Into [-3.141592664, 3.141592664] by whole turns of 6.283185308.
double normaliseAngle(double radians);

// Azimuth (radians, clockwise from north) and internal direction.
double azimuthToInternal(double azimuth);
double internalToAzimuth(double internal);  // in [0, 2 pi)

// Quadrants 1 NE, 2 SE, 3 SW, 4 NW; `angle` in radians, from north or south
// towards east or west. Due north is quadrant 4, angle 0.
struct Bearing {
    int quadrant = 1;
    double angle = 0.0;
};
Bearing internalToBearing(double internal);
double bearingToInternal(const Bearing& bearing);

// Degrees in the display form "-12° 3' 4\"" (seconds rounded to hundredths,
// carried into minutes and degrees, then shown without the hundredths:
// 4.50" shows as 4") and the edit form "-12.030450" (degrees at least two
// digits; minutes, seconds and hundredths of a second two digits each). A
// value that rounds to 0 shows no sign.
std::string dmsDisplay(double degrees);
std::string dmsEdit(double degrees);
// [-]D[.MMSSf...] in degrees: after the point two digits of minutes, two of
// seconds and any further digits a fraction of a second; a single digit of
// minutes or seconds counts tenfold ("45.3" is 45° 30'). Empty when the text
// is not of that form.
double readDegrees(std::string_view text);

// --- Stations ------------------------------------------------------------------

// "12+34.5000" for 1234.5 with 4 decimals; a rest that rounds up to 100
// carries into the hundreds (1299.99999 is "13+00.0000"), and with no
// decimals the rest has two digits ("12+34").
std::string stationDisplay(double station, int decimals);

}  // namespace values
}  // namespace linvale::frontend
