/*
 * Tests the coordinate geometry routines: directions and distances between points, direction
 * normalising, line and circle intersections, points set out from a direction and distance,
 * inverses, intersection objects with offsets, the comment texts and survey records made for a
 * calculation, and the point index that resolves names. Vectors here hold Easting in x and
 * Northing in y, and internal directions follow atan2(dy, dx). East is therefore 0 and north is
 * kNorth. Points built by at() take Northing first, so they swap order against the Vector2
 * literals.
 */
#include "linvale/frontend/cogo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "linvale/linvale.h"
#include "linvale/test/records.h"

namespace linvale::frontend::cogo {
namespace {

using values::kEmpty;

// With x as Easting and y as Northing, east is 0 internally and south is -kNorth.
constexpr double kNorth = values::kHalfPi;  // azimuth 0 as an internal direction
// The expected comment texts below show this format printing distances with four decimals, as
// 1000.0000.
const ValueFormat kDecimal{.distanceMode = 1};

// Builds a point marked as found, with Northing before Easting. Z defaults to kEmpty so tests can
// check how an unknown elevation is handled.
Point at(double n, double e, double z = kEmpty, std::string name = "P") {
    Point p;
    p.name = std::move(name);
    p.found = true;
    p.N = n;
    p.E = e;
    p.Z = z;
    return p;
}

// Compares Easting (x) and Northing (y) separately, each within the given tolerance.
void expectNear(Vector2 got, Vector2 want, double tolerance = 1e-6) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
}

// The offset {0.01, 0.016} is about 0.0189 long, yet its direction collapses to exactly 0 while
// the distance stays exact. A 0.017 step due south still yields -pi/2, so the collapse is not
// decided by the distance alone.
TEST(Cogo, DirectionOfNearPointsIsZeroButTheDistanceIsExact) {
    const DirectionDistance near = directionOf({0, 0}, {0.01, 0.016});
    EXPECT_EQ(near.direction, 0.0);
    EXPECT_DOUBLE_EQ(near.distance, std::hypot(0.01, 0.016));
    // Coincident points give a distance of exactly zero.
    EXPECT_EQ(directionOf({5, 5}, {5, 5}).distance, 0.0);
    const DirectionDistance north = directionOf({0, 0}, {0, 10});
    EXPECT_DOUBLE_EQ(north.direction, std::atan2(10.0, 0.0));
    EXPECT_DOUBLE_EQ(north.distance, 10.0);
    // A tolerance of 0.0 demands exactly 0, the same as the near case.
    EXPECT_NEAR(directionOf({0, 0}, {0.017, 0}).direction, 0.0, 0.0);
    EXPECT_DOUBLE_EQ(directionOf({0, 0}, {0, -0.017}).direction, -std::atan2(1.0, 0.0));
}

TEST(Cogo, DirectionsNormaliseIntoOneTurn) {
    for (const auto& [in, out] : std::vector<std::pair<double, double>>{
             {0.0, 0.0},
             {values::kPi, values::kPi},
             {-values::kPi, values::kPi},
             {values::kPi + 1.0, values::kPi + 1.0 - values::kTwoPi},
             {-4.0 * values::kTwoPi - 1.0, -1.0},
             {7.5 * values::kTwoPi, values::kPi}}) {
        // Streaming the input names the failing case in the test output.
        EXPECT_NEAR(normaliseDirection(in), out, 1e-9) << in;
    }
}

// Lines in vector form: north-south lines meet other lines, and lines that
// run the same way or opposite ways (also exactly north-south) never meet.
TEST(Cogo, IntersectingLines) {
    // Each case gives two lines as a point and a direction, the expected number of meeting points,
    // and where they meet when there is one.
    struct Case {
        const char* what;
        Vector2 p1;
        double d1;
        Vector2 p2;
        double d2;
        int count;
        Vector2 at;
    };
    const double east = 0.0;
    const double south = -kNorth;
    // The diagonal from (99990, 199990) at 45 degrees passes through (100000, 200000), which
    // checks precision at large coordinates. A direction difference of 1e-9 is still treated as
    // parallel.
    const Case cases[] = {
        {"north and east", {10, 0}, kNorth, {0, 20}, east, 1, {10, 20}},
        {"north-south against a diagonal",
         {100000, 200000},
         kNorth,
         {99990, 199990},
         values::kPi / 4,
         1,
         {100000, 200000}},
        {"north and south through other points", {0, 0}, kNorth, {5, 3}, south, 0, {}},
        {"both north", {0, 0}, kNorth, {5, 3}, kNorth, 0, {}},
        {"both east", {0, 0}, east, {0, 3}, values::kPi, 0, {}},
        {"nearly parallel", {0, 0}, 0.3, {0, 1}, 0.3 + 1e-9, 0, {}},
    };
    for (const Case& c : cases) {
        // The meeting point is only compared when exactly one is expected.
        const Solutions s = intersectLines(c.p1, c.d1, c.p2, c.d2);
        EXPECT_EQ(s.count, c.count) << c.what;
        if (c.count == 1) {
            expectNear(s.a, c.at, 1e-6);
        }
    }
}

TEST(Cogo, LineAndCircle) {
    // East-west line through the centre: A has the larger Easting.
    Solutions s = intersectLineCircle({-50, 0}, 0.0, {0, 0}, 5);
    // ASSERT stops here so a and b are never read when the count is wrong.
    ASSERT_EQ(s.count, 2);
    expectNear(s.a, {5, 0});
    expectNear(s.b, {-5, 0});
    // North-south line far from the origin: A has the larger Northing.
    s = intersectLineCircle({100003, 199990}, kNorth, {100000, 200000}, 5);
    ASSERT_EQ(s.count, 2);
    expectNear(s.a, {100003, 200004});
    expectNear(s.b, {100003, 199996});
    // A diagonal: the larger Easting first, whichever way the line runs.
    for (const double d : {values::kPi / 4, values::kPi / 4 - values::kPi}) {
        // d and d - pi describe the same line, so the order of the two solutions follows Easting,
        // not the way of travel.
        s = intersectLineCircle({0, 0}, d, {0, 0}, std::sqrt(2.0));
        ASSERT_EQ(s.count, 2);
        expectNear(s.a, {1, 1});
        expectNear(s.b, {-1, -1});
    }
    // Touching exactly: one solution; apart or a negative radius: none.
    s = intersectLineCircle({5, -10}, kNorth, {0, 0}, 5);
    // The tangent is checked with EXPECT_GE and a 1e-3 tolerance, so floating-point rounding may
    // report one or two solutions here.
    EXPECT_GE(s.count, 1);
    expectNear(s.a, {5, 0}, 1e-3);
    // The line y = 3 touches the circle of radius 3 and gives exactly one solution.
    EXPECT_EQ(intersectLineCircle({0, 3}, 0.0, {0, 0}, 3).count, 1);
    EXPECT_EQ(intersectLineCircle({0, 6}, 0.0, {0, 0}, 5).count, 0);
    EXPECT_EQ(intersectLineCircle({0, 0}, 0.0, {0, 0}, -1).count, 0);
}

TEST(Cogo, TwoCircles) {
    // The centres are 8 apart with radii of 5, so the chord lies 4 along and sqrt(25 - 16) = 3 to
    // either side, giving (4, 3) and (4, -3).
    Solutions s = intersectCircles({0, 0}, 5, {8, 0}, 5);
    ASSERT_EQ(s.count, 2);
    expectNear(s.a, {4, 3});  // left of the way from the first centre to the second
    expectNear(s.b, {4, -3});
    // Radii of 3 and 5 sum to the centre distance of 8, so the circles touch at (3, 0).
    s = intersectCircles({0, 0}, 3, {8, 0}, 5);
    ASSERT_EQ(s.count, 1) << "touching from outside";
    expectNear(s.a, {3, 0});
    EXPECT_EQ(intersectCircles({0, 0}, 3, {10, 0}, 5).count, 0) << "apart";
    // The centres are 1 apart, which is less than 10 - 2, so the small circle lies inside the
    // large one.
    EXPECT_EQ(intersectCircles({0, 0}, 10, {1, 0}, 2).count, 0) << "nested";
    EXPECT_EQ(intersectCircles({2, 2}, 4, {2, 2}, 4).count, 0) << "concentric";
    EXPECT_EQ(intersectCircles({0, 0}, -3, {4, 0}, 5).count, 0) << "negative radius";
}

TEST(Cogo, PointFromDirectionAndInverse) {
    // With azimuth measured from north, the Easting grows by sin and the Northing by cos, as the
    // checks below show.
    const double azimuth45 = values::azimuthToInternal(values::degreesToRadians(45));
    NewPoint p = pointFromDirection(at(1000, 2000, 50), azimuth45, 100, kEmpty);
    ASSERT_TRUE(p.exists);
    EXPECT_NEAR(p.E, 2000 + 100 * std::sin(values::kPi / 4), 1e-6);
    EXPECT_NEAR(p.N, 1000 + 100 * std::cos(values::kPi / 4), 1e-6);
    EXPECT_EQ(p.Z, 50) << "an empty VD counts as 0";
    // A VD of -2.5 from Z 50 gives 47.5.
    EXPECT_EQ(pointFromDirection(at(0, 0, 50), 0, 10, -2.5).Z, 47.5);
    // A base point with an empty Z keeps an empty Z, whatever VD is given.
    EXPECT_TRUE(values::isEmpty(pointFromDirection(at(0, 0), 0, 10, 3).Z));
    // An empty Easting or an empty direction makes no point at all.
    EXPECT_FALSE(pointFromDirection(at(0, kEmpty), 0, 10, 0).exists);
    EXPECT_FALSE(pointFromDirection(at(0, 0), kEmpty, 10, 0).exists);

    // A is (N 0, E 0) and B is (N 3, E 4). HD is 5, VD is 12.5 - 10 = 2.5, and the direction is
    // atan2(dN, dE).
    const Inverse inv = inverseOf(at(0, 0, 10, "A"), at(3, 4, 12.5, "B"));
    EXPECT_DOUBLE_EQ(inv.hd, 5);
    EXPECT_DOUBLE_EQ(inv.vd, 2.5);
    EXPECT_DOUBLE_EQ(inv.direction, std::atan2(3.0, 4.0));
    // One empty elevation is enough to leave VD empty.
    EXPECT_TRUE(values::isEmpty(inverseOf(at(0, 0), at(3, 4, 1)).vd));
    // The caption joins the two names with " -> " and shows an empty name as NoName.
    EXPECT_EQ(inverseCaption(at(0, 0, kEmpty, "A"), at(0, 0, kEmpty, "")), "A -> NoName");
}

TEST(Cogo, IntersectionObjects) {
    // A line north with offset 5 to the right runs 5 east of its point; to
    // the left 5 west.
    IntersectionObject line{.point = at(0, 0), .value = kNorth, .offset = 5};
    IntersectionObject eastWest{.point = at(10, -100), .value = 0.0};
    expectNear(intersect(line, eastWest).a, {5, 10});
    // secondSide moves the offset to the left.
    line.secondSide = true;
    expectNear(intersect(line, eastWest).a, {-5, 10});
    // An angle offset of 90 degrees turns azimuth 0 into azimuth 90.
    IntersectionObject turned{.point = at(0, 0), .value = kNorth, .angleOffset = kNorth};
    // A quarter-turn angle offset takes the internal direction from pi/2 down to 0, which is east.
    EXPECT_NEAR(turned.effectiveDirection(), 0.0, 1e-12);
    IntersectionObject northSouth{.point = at(-100, 7), .value = kNorth};
    // The east-running line through the origin meets the north-south line at Easting 7, giving (7,
    // 0).
    expectNear(intersect(turned, northSouth).a, {7, 0});
    // A circle whose radius and offset make a negative radius meets nothing.
    IntersectionObject circle{
        .circle = true, .point = at(0, 0), .value = 3, .offset = 5, .secondSide = true};
    // For a circle, value is the radius. On the second side the offset is subtracted: 3 - 5 = -2.
    EXPECT_EQ(circle.radius(), -2);
    EXPECT_EQ(intersect(circle, eastWest).count, 0);
    circle.secondSide = false;
    // The arguments are swapped here. On the first side the radius is 3 + 5 = 8, and the line at
    // Northing 10 misses it.
    const Solutions s = intersect(eastWest, circle);
    ASSERT_EQ(s.count, 0) << "the east-west line at N 10 misses a circle of radius 8";
    // The copy has an empty direction, so it meets nothing.
    IntersectionObject missing = line;
    missing.value = kEmpty;
    EXPECT_EQ(intersect(missing, eastWest).count, 0);
}

TEST(Cogo, CommentsAndRecords) {
    const Point base = at(1000, 2000, 50, "CP1");
    // 45 degrees 30 minutes 15 seconds, converted to an internal direction.
    const double azimuth45 =
        values::azimuthToInternal(values::degreesToRadians(45 + 30 / 60.0 + 15 / 3600.0));
    // One heading text and one detail text come back. The empty VD is written as nothing after
    // "VD=".
    const std::vector<std::string> texts =
        directionDistanceComments(base, azimuth45, 123.456, kEmpty, kDecimal);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "COGO: Point Direction Distance");
    EXPECT_EQ(texts[1],
              "Pt=CP1, N=1000.0000, E=2000.0000, Z=50.0000, Angle=45d 30' 15\", HD=123.4560, VD=");
    // The check looks for the UTF-8 lead byte 0xC2, which a degree sign would bring in. The angle
    // is written with d, ' and " instead.
    EXPECT_EQ(texts[1].find('\xC2'), std::string::npos) << "no degree sign in a comment";

    // A second-side offset of 2.5 is printed as -2.5000, and an empty Z as "Z=" with nothing after
    // it.
    IntersectionObject line{
        .point = at(1, 2, kEmpty, "A"), .value = kNorth, .offset = 2.5, .secondSide = true};
    IntersectionObject circle{.circle = true, .point = at(3, 4, 5, "B"), .value = 60};
    // A heading comes first, then one text per object: "Line" with its angle and offset, and
    // "Dist" with its radius.
    const auto both = intersectionComments(line, circle, kDecimal);
    ASSERT_EQ(both.size(), 3u);
    EXPECT_EQ(both[1], "Line: Pt=A, N=1.0000, E=2.0000, Z= Angle=0d 0' 0\", Offset=-2.5000");
    EXPECT_EQ(both[2], "Dist: Pt=B, N=3.0000, E=4.0000, Z=5.0000 Radius=60.0000");

    const std::string longText(200, 'x');
    // Each text becomes one comment record, followed by a single point record. The 200-character
    // note is cut to 127 characters, the 19-character name to 16 and the 40-character code to 33.
    // The empty Z is stored as LV_NO_VALUE, and BSN is filled with 16 dashes.
    const auto records = createdRecords({"COGO: Intersection", longText}, "ABCDEFGHIJKLMNOPQRS", 1,
                                        2, kEmpty, std::string(40, 'C'));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].SC, LV_SC_CO);
    EXPECT_EQ(std::string(records[1].Notes), std::string(127, 'x'));
    const SurveyRecord& point = records[2];
    EXPECT_EQ(point.SC, LV_SC_CC);
    EXPECT_EQ(point.Status, 0);
    EXPECT_EQ(std::string(point.PtNum), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(std::string(point.Code), std::string(33, 'C'));
    EXPECT_EQ(point.Northing, 1);
    EXPECT_EQ(point.Easting, 2);
    EXPECT_EQ(point.Elev, LV_NO_VALUE);
    EXPECT_EQ(std::string(point.BSN), "----------------");
}

// The index holds the points of the coordinate table by upper-cased name
// (the last one wins) and points created since, read from their records.
TEST(Cogo, PointIndexAndPicks) {
    constexpr int kSlot = 0;
    int err = 0;
    // Slot 0 gets a fresh job, which the test deletes at the end.
    CreateJob(kSlot, &err);
    ASSERT_EQ(err, 0);
    auto add = [&](int sc, const char* name, double n, double e) {
        SurveyRecord r = test::blankRecord(sc);
        test::putText(r.PtNum, name);
        r.Northing = n;
        r.Easting = e;
        InsertRecIntoCont(&r, kSlot, 1000, &err);  // past the end: refused
        // Each record is inserted at position 0. The MP point "new" therefore ends up as record 0
        // and the earlier comment as record 1.
        InsertRecIntoCont(&r, kSlot, 0, &err);
    };
    add(LV_SC_CO, "", 0, 0);
    add(LV_SC_MP, "new", 7, 8);
    // "cp1" and "CP1" are equal once upper-cased, so the later entry, with N = 1, wins. The ST
    // entry is a station setup and gets no entry. Z is set to LV_NO_VALUE to check that it reads
    // back as empty.
    std::vector<CoordTbl> table(3);
    for (auto& [i, name, sc] : std::vector<std::tuple<int, const char*, int>>{
             {0, "cp1", LV_SC_CP}, {1, "CP1", LV_SC_MP}, {2, "ST", LV_SC_ST}}) {
        std::snprintf(table[i].name, sizeof table[i].name, "%s", name);
        table[i].N = i;
        table[i].E = 10.0 * i;
        table[i].Z = LV_NO_VALUE;
        table[i].type = sc;
    }
    PointIndex index;
    index.build(table.data(), 3);
    // The lookup ignores case.
    auto found = index.find(kSlot, "Cp1");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->N, 1) << "the last of equal names wins";
    EXPECT_TRUE(values::isEmpty(found->Z));
    EXPECT_FALSE(index.find(kSlot, "ST")) << "a station setup is no point";
    // The index is built from the table only, so the job's record "new" is unknown until
    // addCreated reads it in.
    EXPECT_FALSE(index.find(kSlot, "NEW"));
    // addCreated takes record 0's Northing and Easting, 7 and 8.
    index.addCreated("new", 0);
    found = index.find(kSlot, "NEW");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->N, 7);
    EXPECT_EQ(found->E, 8);

    // Record 0 is the MP point, record 1 is the comment, and record 2 does not exist.
    ASSERT_TRUE(pickedPoint(kSlot, 0));
    EXPECT_FALSE(pickedPoint(kSlot, 1)) << "a comment holds no point";
    EXPECT_FALSE(pickedPoint(kSlot, 2)) << "no such record";
    EXPECT_FALSE(pickedPoint(kSlot, -1));
    DeleteTheJob(kSlot, &err);
}

}  // namespace
}  // namespace linvale::frontend::cogo
