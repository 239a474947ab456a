/*
 * Checks buildPlan, which reads a job's records from a core slot and turns them into points,
 * segments joining them and coordinate bounds. It also checks Grid, which indexes a plan's points
 * for area queries and nearest lookups. The Job helper appends records to slot kSlot, and
 * buildPlan then reads that slot for the given record count, so records must be added before the
 * plan is built. The grid test compares each query with a plain scan of every point.
 */
#include "linvale/frontend/plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "linvale/linvale.h"
#include "linvale/test/job_slot.h"
#include "linvale/test/records.h"

namespace linvale::frontend::plan {
namespace {

constexpr int kSlot = 0;

class Job : public test::JobSlot {
  public:
    Job() : test::JobSlot(kSlot) {}
    // Builds a blank record of type sc and status, fills its name, backsight name and code, and
    // appends it; passing LV_NO_VALUE for n and e gives a record without coordinates.
    void add(int sc, const char* name, double n, double e, int status = LV_STATUS_ACTIVE,
             const char* backsight = "", const char* code = "") {
        SurveyRecord r = test::blankRecord(sc, status);
        test::putText(r.PtNum, name);
        test::putText(r.BSN, backsight);
        test::putText(r.Code, code);
        r.Northing = n;
        r.Easting = e;
        append(r);
    }
    int count() const { return size(); }
};

TEST(Plan, PointsStationsAndTheirLines) {
    Job job;
    job.add(LV_SC_MP, "1", 1000, 2000);
    job.add(LV_SC_MP, "2", 1100, 2000);
    job.add(LV_SC_ST, "1", LV_NO_VALUE, LV_NO_VALUE, LV_STATUS_ACTIVE, "2");
    job.add(LV_SC_SS, "3", 1050, 2050);
    job.add(LV_SC_SS, "4", 990, 1990, LV_STATUS_DELETED);
    job.add(LV_SC_SS, "5", LV_NO_VALUE, LV_NO_VALUE);
    job.add(LV_SC_CO, "", LV_NO_VALUE, LV_NO_VALUE);
    job.add(LV_SC_CP, "6", 900, 2100);
    job.add(LV_SC_ST, "9", LV_NO_VALUE, LV_NO_VALUE, LV_STATUS_ACTIVE, "1");  // no such point
    job.add(LV_SC_SS, "7", 950, 1950);
    // Only records 0, 1, 3, 7 and 9 become points: 2 and 8 are stations without coordinates, 4 is
    // deleted, 5 has no coordinates and 6 is a comment.
    const Plan plan = buildPlan(kSlot, job.count());
    ASSERT_EQ(plan.points.size(), 5u);
    std::vector<int> records;
    for (const Point& p : plan.points) {
        records.push_back(p.record);
    }
    EXPECT_EQ(records, (std::vector<int>{0, 1, 3, 7, 9}));
    // Point "1" is occupied by the station at record 2, so it is flagged as a station; point "2"
    // is only its backsight.
    EXPECT_TRUE(plan.points[0].station);
    EXPECT_FALSE(plan.points[1].station);
    // The station at 1 gives a backsight line to point 2 and lines to the shot and control point
    // after it; the station at record 8 names the absent point "9", so shot 7 after it gets no
    // line.
    ASSERT_EQ(plan.segments.size(), 3u);
    EXPECT_EQ(plan.segments[0].kind, Segment::Kind::Backsight);
    EXPECT_EQ(plan.segments[0].from, 0);
    EXPECT_EQ(plan.segments[0].to, 1);
    EXPECT_EQ(plan.segments[1].to, 2);  // shot 3
    EXPECT_EQ(plan.segments[2].to, 3);  // the control point measured from 1
    // Bounds cover only the kept points: minE 1950 comes from shot 7 and maxN 1100 from point 2.
    EXPECT_EQ(plan.bounds.minE, 1950);
    EXPECT_EQ(plan.bounds.maxN, 1100);
    EXPECT_EQ(buildPlan(kSlot, 0).points.size(), 0u);
}

// The line work of the shots' codes: a fence begun, continued and ended; a
// kerb closed onto its first point.
TEST(Plan, FiguresJoinTheirPoints) {
    Job job;
    job.add(LV_SC_MP, "1", 1000, 2000);
    job.add(LV_SC_ST, "1", LV_NO_VALUE, LV_NO_VALUE, LV_STATUS_ACTIVE, "");
    const char* codes[] = {"BEG FENCE", "FENCE", "FENCE END", "BEG KERB", "KERB", "KERB CLOSE"};
    for (int i = 0; i < 6; ++i) {
        const std::string name = std::to_string(10 + i);
        job.add(LV_SC_SS, name.c_str(), 1000 + i, 2000 + i * i, LV_STATUS_ACTIVE, "", codes[i]);
        job.add(LV_SC_CO, "", LV_NO_VALUE, LV_NO_VALUE);  // comments between them
    }
    const Plan plan = buildPlan(kSlot, job.count());
    std::vector<std::pair<int, int>> figures;
    for (const Segment& s : plan.segments) {
        if (s.kind == Segment::Kind::Figure) {
            figures.emplace_back(s.from, s.to);
        }
    }
    // Points 1..6 are the shots 10..15 (point 0 is the station's point).
    EXPECT_EQ(figures, (std::vector<std::pair<int, int>>{{1, 2}, {2, 3}, {4, 5}, {5, 6}, {6, 4}}));
}

// The grid finds exactly what a look at every point finds.
TEST(Plan, GridAgreesWithEveryPoint) {
    Plan plan;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> east(500000, 501000);
    std::uniform_real_distribution<double> north(4000000, 4000300);
    for (int i = 0; i < 5000; ++i) {
        // Braced initialisers are evaluated left to right, so east is drawn before north and the
        // fixed seed gives the same points on each run.
        plan.points.push_back({east(random), north(random), i, LV_SC_SS, false});
    }
    plan.points.push_back({500000, 4000000, 5000, LV_SC_MP, false});  // on the corner
    plan.bounds = {500000, 4000000, 501000, 4000300};
    const Grid grid(plan);
    // Bounds are minE, minN, maxE, maxN. The second and third areas only touch opposite corners of
    // the data, and the inclusive comparison below puts the corner point 5000 inside the second.
    const Bounds areas[] = {{500100, 4000100, 500200, 4000150},
                            {499000, 3999000, 500000, 4000000},
                            {500999, 4000299, 510000, 4010000},
                            {0, 0, 1e9, 1e9}};
    for (const Bounds& area : areas) {
        std::vector<int> found;
        grid.query(area, [&](int i) { found.push_back(i); });
        std::sort(found.begin(), found.end());
        std::vector<int> expected;
        for (std::size_t i = 0; i < plan.points.size(); ++i) {
            const Point& p = plan.points[i];
            if (p.e >= area.minE && p.e <= area.maxE && p.n >= area.minN && p.n <= area.maxN) {
                expected.push_back(static_cast<int>(i));
            }
        }
        EXPECT_EQ(found, expected);
    }
    // The corner point lies about 0.71 from this spot, inside radius 1.0; far outside the data, or
    // in an empty plan, nearest returns -1.
    const int near = grid.nearest(500000.5, 4000000.5, 1.0);
    EXPECT_EQ(near, 5000);
    EXPECT_EQ(grid.nearest(499000, 3999000, 5.0), -1);

    const Plan empty;
    const Grid none(empty);
    EXPECT_EQ(none.nearest(0, 0, 10), -1);
}

}  // namespace
}  // namespace linvale::frontend::plan
