// Distance and angle units of jobs and files, and the packed-degree form.
#pragma once

namespace linvale::units {

// Angle factors, as the job files and instruments have always used them.
inline constexpr double kDegreesToGons = 1.1111111111111112;     // 400/360
inline constexpr double kDegreesToMils6400 = 17.77777777777778;  // 6400/360
inline constexpr double kGonsToDegrees = 0.9;
inline constexpr double kGonsToMils6400 = 16.0;
inline constexpr double kMils6400ToGons = 0.0625;
inline constexpr double kMils6400ToDegrees = 0.05625;
inline constexpr double kDegreesToRadians = 0.017453292519943295;
inline constexpr double kGonsToRadians = 0.015707963267948967;
inline constexpr double kMils6000ToRadians = 0.0010471975511965976;
inline constexpr double kMils6400ToRadians = 0.0009817477042468104;
inline constexpr double kRadiansToDegrees = 57.29577951308232;
inline constexpr double kRadiansToGons = 63.66197723675813;
inline constexpr double kRadiansToMils6000 = 954.9296585513721;
inline constexpr double kRadiansToMils6400 = 1018.5916357881301;

// Metres per unit.
inline constexpr double kUsSurveyFoot = 0.3048006095;
inline constexpr double kInternationalFoot = 0.3048;

// Packed degrees DDD.MMSSs to decimal degrees.
double unpackDegrees(double packed);
// Decimal degrees to packed DDD.MMSSs, to the nearest tenth of a second,
// carrying a full tenth into seconds, minutes and degrees.
double packDegrees(double degrees);

// Converts a distance between 'M', 'F' and 'N'. False (value unchanged)
// when the pair of letters has no conversion.
bool convertDistance(double& value, char from, char to);
// Converts an angle between the letters 'D', 'G', 'L', 'M' and the
// file-only 'I' (decimal degrees, as a source). False when the pair has no
// conversion.
bool convertAngle(double& value, char from, char to);

// Turns an angle in the job unit by a half circle, into [0, full circle).
double halfTurn(double value, char angleUnit);

// A job-unit angle in radians; 0.0 for an unknown letter.
double toRadians(char angleUnit, double value);
// Radians to a job-unit angle (degrees packed). False for an unknown letter.
bool fromRadians(char angleUnit, double radians, double& out);

}  // namespace linvale::units
