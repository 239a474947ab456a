// Coordinate geometry on the points of a job: the direction and distance
// between two points, a new point from a direction and a distance, and the
// intersections of lines and circles; the point index the tools look names
// up in; and the comment and coordinate records a created point is stored
// as. The desktop program's COGO tools and linvale-cli share this module.
//
// Geometry is done on the plane with x = Easting and y = Northing.
// Directions are internal angles (radians, counter-clockwise from +Easting,
// see value_text.h); values that a field does not hold are values::kEmpty.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "linvale/frontend/value_text.h"
#include "linvale/linvale.h"

namespace linvale::frontend::cogo {

struct Vector2 {
    double x = 0.0;  // Easting
    double y = 0.0;  // Northing
};

// The direction and the horizontal distance from one point to another.
// Points closer than 0.017 (job units) in both Easting and Northing have
// the direction 0; the distance is always exact.
struct DirectionDistance {
    double direction = 0.0;
    double distance = 0.0;
};
DirectionDistance directionOf(Vector2 from, Vector2 to);

// A direction into (-pi, pi], with the program's pi.
double normaliseDirection(double direction);

// Where two objects meet: none, one or two points. With two, A comes first.
struct Solutions {
    int count = 0;
    Vector2 a;
    Vector2 b;
};

// Lines through a point along a direction, unbounded. Lines whose
// directions differ by less than 1e-8 (the sine of the angle between them)
// are parallel and do not meet.
Solutions intersectLines(Vector2 p1, double direction1, Vector2 p2, double direction2);
// A line and a circle; a negative radius has no solution. A is the point
// with the larger Easting; on a north-south line the one with the larger
// Northing. One solution when the line touches the circle exactly.
Solutions intersectLineCircle(Vector2 point, double direction, Vector2 centre, double radius);
// Two circles; a negative radius, nested or concentric circles have no
// solution; circles that touch from outside exactly have one. A lies to the
// left of the direction from the first centre to the second.
Solutions intersectCircles(Vector2 centre1, double radius1, Vector2 centre2, double radius2);

// ---- Points ---------------------------------------------------------------

// A point as a tool knows it: found in the job (by name or picked record),
// or typed coordinates under a name the job does not hold.
struct Point {
    std::string name;
    bool found = false;
    int record = -1;  // the picked record, -1 when the name was typed
    double N = values::kEmpty;
    double E = values::kEmpty;
    double Z = values::kEmpty;
    std::string code;

    bool hasPosition() const { return !values::isEmpty(N) && !values::isEmpty(E); }
    Vector2 position() const { return {E, N}; }
};

// Whether a record of this type holds a point the tools can use: side
// shots, control points, stakeouts, the coordinate types, manual and
// upload control points.
bool holdsPoint(int sc);

// The names of the job's points: upper-cased names of the coordinate table
// (the last of equal names wins) and the points created since.
class PointIndex {
  public:
    void build(const CoordTbl* table, int count);
    // A point created as record `record` of the job.
    void addCreated(std::string_view name, int record);
    // The point of a name (upper-cased for the look-up); nothing when the
    // job holds no such point.
    std::optional<Point> find(int job, std::string_view name) const;
    std::size_t size() const { return m_positions.size(); }

  private:
    const CoordTbl* m_table = nullptr;
    int m_count = 0;
    // Below m_count an entry of the table, from there on a record of the job.
    std::unordered_map<std::string, int> m_positions;
};

// The point that record `record` of the job holds (a pick); nothing when the
// record is missing or holds no point.
std::optional<Point> pickedPoint(int job, int record);

// The upper-cased form of a typed name, as the name fields keep it.
std::string upperName(std::string_view name);

// ---- The tools --------------------------------------------------------------

// Point Direction Distance: the new point from the base, a direction, a
// horizontal distance and a height difference (empty counts as 0). Without
// one of base E, base N, direction and distance there is no result; the new
// Z is empty when the base Z is.
struct NewPoint {
    bool exists = false;
    double N = values::kEmpty;
    double E = values::kEmpty;
    double Z = values::kEmpty;
};
NewPoint pointFromDirection(const Point& base, double direction, double hd, double vd);

// Point to Point Inverse: direction and distance when both points have
// positions, the height difference when both have heights.
struct Inverse {
    double direction = values::kEmpty;
    double hd = values::kEmpty;
    double vd = values::kEmpty;
};
Inverse inverseOf(const Point& base, const Point& second);
// "A -> B", an empty name written "NoName".
std::string inverseCaption(const Point& base, const Point& second);

// One object of the Intersection: a line through the point along the value
// as a direction, turned clockwise by the angle offset and moved sideways by
// the offset (to the right for the first side); or a circle about the point
// with the value plus the signed offset as its radius.
struct IntersectionObject {
    bool circle = false;
    Point point;
    double value = values::kEmpty;
    double angleOffset = 0.0;        // line only
    double offset = values::kEmpty;  // empty counts as 0
    bool secondSide = false;         // "L" or "-"

    double signedOffset() const;
    // The line's direction after the angle offset, in (-pi, pi].
    double effectiveDirection() const;
    double radius() const { return value + signedOffset(); }
};
// No solution while a point position or a value is missing.
Solutions intersect(const IntersectionObject& first, const IntersectionObject& second);

// ---- What Create stores ---------------------------------------------------------

// The texts of the comment records, with every value as its field shows it.
// A comment holds no degree sign (the job file refuses the byte in texts):
// directions are written with "d" in its place.
std::vector<std::string> directionDistanceComments(const Point& base, double direction, double hd,
                                                   double vd, const ValueFormat& format);
std::vector<std::string> intersectionComments(const IntersectionObject& first,
                                              const IntersectionObject& second,
                                              const ValueFormat& format);

// The records a created point is appended as: a comment record per text
// (cut to 127 characters), then the Calculated Coordinates record with the
// name (cut to 16), the position, the height (LV_NO_VALUE when empty) and
// the code (cut to 33).
std::vector<SurveyRecord> createdRecords(const std::vector<std::string>& comments,
                                         std::string_view name, double N, double E, double Z,
                                         std::string_view code);

}  // namespace linvale::frontend::cogo
