/*
 * Plane geometry for the COGO tools and the records they create. A Vector2 holds easting in x and
 * northing in y, and a direction is radians from the easting axis toward the northing axis, as
 * along and directionOf show. normaliseDirection keeps directions in (-π, π]. PointIndex finds
 * points by case-insensitive name, either in a coordinate table or among records the tools
 * created. pointFromDirection, inverseOf and intersect compute results from Points, and the
 * comment builders plus createdRecords turn a result into comment records followed by one point
 * record.
 */
#include "linvale/frontend/cogo.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "linvale/frontend/record_forms.h"
#include "linvale/platform/text.h"

namespace linvale::frontend::cogo {

namespace {

// Differences below this (job distance units) in both axes give no direction.
constexpr double kNearDistance = 0.017;
// Lines whose directions' sine is below this are parallel.
constexpr double kParallel = 1e-8;
// The longest comment a record keeps.
constexpr std::size_t kCommentLength = 127;

double cross(Vector2 a, Vector2 b) {
    // The sign tells which side b lies of a. For unit vectors it is the sine of the angle between
    // them, and for an offset and a unit direction it is the perpendicular distance.
    return a.x * b.y - a.y * b.x;
}

double dot(Vector2 a, Vector2 b) {
    return a.x * b.x + a.y * b.y;
}

Vector2 along(double direction) {
    // Direction 0 gives (1, 0), pointing along easting, and π/2 gives (0, 1), pointing along
    // northing.
    return {std::cos(direction), std::sin(direction)};
}

Vector2 plus(Vector2 p, Vector2 d, double t) {
    return {p.x + d.x * t, p.y + d.y * t};
}

double orZero(double value) {
    // An empty offset or vertical difference counts as zero.
    return values::isEmpty(value) ? 0.0 : value;
}

// A field's display text, with "d" for the degree sign.
std::string commentValue(double value, ValueKind kind, const ValueFormat& format) {
    std::string text = values::displayText(value, kind, format);
    static constexpr std::string_view kDegree = "\xC2\xB0";
    for (std::size_t at = text.find(kDegree); at != std::string::npos;
         at = text.find(kDegree, at + 1)) {
        text.replace(at, kDegree.size(), "d");
    }
    return text;
}

std::string pointText(const Point& p, const ValueFormat& format) {
    // Shared by both comment builders so a point is described the same way in each.
    return "Pt=" + p.name + ", N=" + commentValue(p.N, ValueKind::Coordinate, format) +
           ", E=" + commentValue(p.E, ValueKind::Coordinate, format) +
           ", Z=" + commentValue(p.Z, ValueKind::Coordinate, format);
}

Point pointOfRecord(const SurveyRecord& record) {
    Point p;
    p.name = std::string(platform::fieldText(record.PtNum));
    p.found = true;
    // Values go through values::fromRecord, as PointIndex::find does for table entries.
    p.N = values::fromRecord(record.Northing);
    p.E = values::fromRecord(record.Easting);
    p.Z = values::fromRecord(record.Elev);
    p.code = std::string(platform::fieldText(record.Code));
    return p;
}

}  // namespace

DirectionDistance directionOf(Vector2 from, Vector2 to) {
    // Example: from (0,0) to (3,4) gives direction atan2(4,3) ≈ 0.927 rad and distance 5.
    const double dE = to.x - from.x;
    const double dN = to.y - from.y;
    DirectionDistance result;
    // When both differences are below kNearDistance, the direction keeps DirectionDistance's
    // default, while the distance is still computed.
    if (std::fabs(dE) >= kNearDistance || std::fabs(dN) >= kNearDistance) {
        result.direction = std::atan2(dN, dE);
    }
    result.distance = std::sqrt(dE * dE + dN * dN);
    return result;
}

double normaliseDirection(double direction) {
    if (!std::isfinite(direction)) {
        return direction;
    }
    // fmod keeps the sign, and one correction then lands in (-π, π]. Example: 4 rad becomes 4 − 2π
    // ≈ −2.283. A non-finite direction is returned unchanged.
    direction = std::fmod(direction, values::kTwoPi);
    if (direction > values::kPi) {
        direction -= values::kTwoPi;
    } else if (direction <= -values::kPi) {
        direction += values::kTwoPi;
    }
    return direction;
}

Solutions intersectLines(Vector2 p1, double direction1, Vector2 p2, double direction2) {
    const Vector2 d1 = along(direction1);
    const Vector2 d2 = along(direction2);
    // Solving p1 + t·d1 = p2 + u·d2 by crossing both sides with d2 gives t. Example: p1 (0,0)
    // heading 0 and p2 (5,−5) heading π/2 give sine 1, t 5 and the point (5,0).
    const double sine = cross(d1, d2);
    Solutions s;
    // Written as a negation so that a NaN sine also counts as parallel and yields no solution.
    if (!(std::fabs(sine) >= kParallel)) {
        return s;
    }
    const double t = cross({p2.x - p1.x, p2.y - p1.y}, d2) / sine;
    s.a = plus(p1, d1, t);
    s.b = s.a;
    // An overflowing or non-finite result counts as no solution.
    s.count = std::isfinite(s.a.x) && std::isfinite(s.a.y) ? 1 : 0;
    return s;
}

Solutions intersectLineCircle(Vector2 point, double direction, Vector2 centre, double radius) {
    Solutions s;
    if (!(radius >= 0.0)) {
        return s;
    }
    const Vector2 d = along(direction);
    const Vector2 f{point.x - centre.x, point.y - centre.y};
    // The foot of the perpendicular from the centre, and its distance.
    const double along0 = -dot(f, d);
    const double across = cross(f, d);
    const double D = radius * radius - across * across;
    // A line farther from the centre than the radius gives no solution.
    if (!(D >= 0.0)) {
        return s;
    }
    const double root = std::sqrt(D);
    // Example: point (−10,0), heading 0, centre (0,0), radius 5: along0 10, across 0, root 5. This
    // gives (5,0) and (−5,0), and a is (5,0).
    Vector2 one = plus(point, d, along0 + root);
    Vector2 two = plus(point, d, along0 - root);
    const bool northSouth = std::fabs(d.x) < kParallel;
    // a is the solution with the larger easting. On a north-south line, where easting cannot
    // separate them, a is the one with the larger northing.
    const bool swap = northSouth ? two.y > one.y : two.x > one.x;
    if (swap) {
        std::swap(one, two);
    }
    s.a = one;
    s.b = two;
    // A tangent line (D exactly 0) gives one point, copied into b.
    s.count = D == 0.0 ? 1 : 2;
    if (s.count == 1) {
        s.b = s.a;
    }
    return s;
}

Solutions intersectCircles(Vector2 centre1, double radius1, Vector2 centre2, double radius2) {
    Solutions s;
    if (!(radius1 >= 0.0) || !(radius2 >= 0.0)) {
        return s;
    }
    const Vector2 v{centre2.x - centre1.x, centre2.y - centre1.y};
    const double d = std::sqrt(v.x * v.x + v.y * v.y);
    // Circles too far apart have no solution.
    if (radius1 + radius2 < d) {
        return s;
    }
    const Vector2 unit = d > 0.0 ? Vector2{v.x / d, v.y / d} : v;
    // Circles that touch from outside meet at one point, radius1 along the line of centres. Two
    // zero radii at one centre give that centre.
    if (radius1 + radius2 == d) {
        s.a = plus(centre1, unit, radius1);
        s.b = s.a;
        s.count = 1;
        return s;
    }
    // Other concentric circles give no solution.
    if (d == 0.0) {
        return s;
    }
    // a is the distance from centre1 to the chord's midpoint. h2 is negative when one circle lies
    // inside the other. Example: centres (0,0) and (6,0) with radii 5 and 5 give a 3, h 4, and the
    // points (3,4) and (3,−4).
    const double a = (radius1 * radius1 - radius2 * radius2 + d * d) / (2.0 * d);
    const double h2 = radius1 * radius1 - a * a;
    if (h2 < 0.0) {
        return s;
    }
    const double h = std::sqrt(h2);
    const Vector2 m = plus(centre1, unit, a);
    const Vector2 left{-unit.y, unit.x};
    // a lies left of the direction from centre1 to centre2, and b lies right of it.
    s.a = plus(m, left, h);
    s.b = plus(m, left, -h);
    s.count = 2;
    return s;
}

// ---- Points ---------------------------------------------------------------

bool holdsPoint(int sc) {
    // Used both when building the index and by pickedPoint, so both accept the same record types.
    return (sc >= LV_SC_SS && sc <= 8) || sc == 12 || sc == 13;
}

std::string upperName(std::string_view name) {
    // The lookup key: build, addCreated and find all pass names through this, which makes lookups
    // ignore case.
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

void PointIndex::build(const CoordTbl* table, int count) {
    // find reads this table later through the kept pointer, so it must stay valid until the next
    // build. A null table or a negative count gives an empty index, and for a duplicate name the
    // later entry wins.
    m_table = table;
    m_count = table != nullptr ? std::max(count, 0) : 0;
    m_positions.clear();
    m_positions.reserve(static_cast<std::size_t>(m_count));
    for (int i = 0; i < m_count; ++i) {
        if (holdsPoint(table[i].type)) {
            m_positions[upperName(platform::fieldText(table[i].name))] = i;
        }
    }
}

void PointIndex::addCreated(std::string_view name, int record) {
    // Created records are keyed past the table's end so find can tell them apart. With m_count
    // 100, addCreated("P5", 3) stores 103, and find reads job record 3.
    m_positions[upperName(name)] = m_count + record;
}

std::optional<Point> PointIndex::find(int job, std::string_view name) const {
    const auto it = m_positions.find(upperName(name));
    if (it == m_positions.end()) {
        return std::nullopt;
    }
    if (it->second >= m_count) {
        // Created points are read from the job each time rather than from the table.
        return pickedPoint(job, it->second - m_count);
    }
    const CoordTbl& entry = m_table[it->second];
    Point p;
    p.name = std::string(platform::fieldText(entry.name));
    p.found = true;
    p.N = values::fromRecord(entry.N);
    p.E = values::fromRecord(entry.E);
    p.Z = values::fromRecord(entry.Z);
    p.code = std::string(platform::fieldText(entry.code));
    return p;
}

std::optional<Point> pickedPoint(int job, int record) {
    SurveyRecord r{};
    r.SC = -1;  // stays when the job holds no such record
    GetDataFromCont(job, record, &r);
    // A record that is not a point type gives no point.
    if (!holdsPoint(r.SC)) {
        return std::nullopt;
    }
    Point p = pointOfRecord(r);
    p.record = record;
    return p;
}

// ---- The tools --------------------------------------------------------------

NewPoint pointFromDirection(const Point& base, double direction, double hd, double vd) {
    NewPoint result;
    // Needs a base position, a direction and a horizontal distance. Example: base N 100, E 200
    // with direction π/2 and hd 10 gives N 110, E 200.
    if (!base.hasPosition() || values::isEmpty(direction) || values::isEmpty(hd)) {
        return result;
    }
    const Vector2 p = plus(base.position(), along(direction), hd);
    result.exists = true;
    result.E = p.x;
    result.N = p.y;
    // An elevation is produced only when the base has one. An empty vd then counts as zero.
    if (!values::isEmpty(base.Z)) {
        result.Z = base.Z + orZero(vd);
    }
    return result;
}

Inverse inverseOf(const Point& base, const Point& second) {
    Inverse result;
    // Direction and distance need both positions, and vd needs both elevations. Parts that cannot
    // be computed keep Inverse's defaults.
    if (base.hasPosition() && second.hasPosition()) {
        const DirectionDistance dd = directionOf(base.position(), second.position());
        result.direction = dd.direction;
        result.hd = dd.distance;
    }
    if (!values::isEmpty(base.Z) && !values::isEmpty(second.Z)) {
        result.vd = second.Z - base.Z;
    }
    return result;
}

std::string inverseCaption(const Point& base, const Point& second) {
    auto named = [](const std::string& name) {
        return name.empty() ? std::string("NoName") : name;
    };
    return named(base.name) + " -> " + named(second.name);
}

double IntersectionObject::signedOffset() const {
    // Only the offset's magnitude counts. secondSide makes it negative, which puts the line on the
    // left.
    const double size = std::fabs(orZero(offset));
    return secondSide ? -size : size;
}

double IntersectionObject::effectiveDirection() const {
    return normaliseDirection(value - angleOffset);
}

Solutions intersect(const IntersectionObject& first, const IntersectionObject& second) {
    if (!first.point.hasPosition() || !second.point.hasPosition() || values::isEmpty(first.value) ||
        values::isEmpty(second.value)) {
        return {};
    }
    // A line moved sideways by its offset: positive to the right of its
    // direction of travel.
    auto linePoint = [](const IntersectionObject& o) {
        const double theta = o.effectiveDirection();
        // This is the direction turned a quarter to the right. Heading π/2 (north) gives (1,0),
        // toward easting.
        const Vector2 right{std::sin(theta), -std::cos(theta)};
        return plus(o.point.position(), right, o.signedOffset());
    };
    if (!first.circle && !second.circle) {
        // Two lines each shifted by their own offset.
        return intersectLines(linePoint(first), first.effectiveDirection(), linePoint(second),
                              second.effectiveDirection());
    }
    if (first.circle && second.circle) {
        // Circles ignore direction and offset.
        return intersectCircles(first.point.position(), first.radius(), second.point.position(),
                                second.radius());
    }
    // In the mixed case only the line is shifted, and which object came first does not change the
    // result.
    const IntersectionObject& line = first.circle ? second : first;
    const IntersectionObject& circle = first.circle ? first : second;
    return intersectLineCircle(linePoint(line), line.effectiveDirection(), circle.point.position(),
                               circle.radius());
}

// ---- What Create stores ---------------------------------------------------------

std::vector<std::string> directionDistanceComments(const Point& base, double direction, double hd,
                                                   double vd, const ValueFormat& format) {
    // Two comment lines: a heading, and the base point with the direction and distances used.
    return {"COGO: Point Direction Distance",
            pointText(base, format) +
                ", Angle=" + commentValue(direction, ValueKind::Direction, format) +
                ", HD=" + commentValue(hd, ValueKind::Distance, format) +
                ", VD=" + commentValue(vd, ValueKind::Distance, format)};
}

std::vector<std::string> intersectionComments(const IntersectionObject& first,
                                              const IntersectionObject& second,
                                              const ValueFormat& format) {
    // A line is described by the effective direction and signed offset, which are the values
    // intersect used.
    auto describe = [&](const IntersectionObject& o) {
        std::string text =
            std::string(o.circle ? "Dist:" : "Line:") + " " + pointText(o.point, format) + " ";
        if (o.circle) {
            text += "Radius=" + commentValue(o.radius(), ValueKind::Distance, format);
        } else {
            text += "Angle=" + commentValue(o.effectiveDirection(), ValueKind::Direction, format) +
                    ", Offset=" + commentValue(o.signedOffset(), ValueKind::Distance, format);
        }
        return text;
    };
    return {"COGO: Intersection", describe(first), describe(second)};
}

std::vector<SurveyRecord> createdRecords(const std::vector<std::string>& comments,
                                         std::string_view name, double N, double E, double Z,
                                         std::string_view code) {
    // The comment records come first, each cut to kCommentLength characters, followed by one point
    // record of type LV_SC_CC.
    std::vector<SurveyRecord> records;
    records.reserve(comments.size() + 1);
    for (const std::string& text : comments) {
        SurveyRecord comment = newRecord(LV_SC_CO);
        platform::copyField(comment.Notes, std::string_view(text).substr(0, kCommentLength));
        records.push_back(comment);
    }
    SurveyRecord point = newRecord(LV_SC_CC);
    // Name and code are cut to one less than their arrays, leaving room for the terminator.
    platform::copyField(point.PtNum, name.substr(0, sizeof point.PtNum - 1));
    point.Northing = N;
    point.Easting = E;
    // Only the elevation passes through values::toRecord. Northing and easting are stored as
    // given.
    point.Elev = values::toRecord(Z);
    platform::copyField(point.Code, code.substr(0, sizeof point.Code - 1));
    records.push_back(point);
    return records;
}

}  // namespace linvale::frontend::cogo
