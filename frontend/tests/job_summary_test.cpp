#include "linvale/frontend/job_summary.h"

#include <gtest/gtest.h>

namespace linvale::frontend {
namespace {

using Reason = UncalculatedGroup::Reason;

// The line's wording: counts in the singular and plural, the reasons in job
// order, at most three of them.
TEST(JobSummaryText, CountsAndReasons) {
    struct Case {
        JobSummary summary;
        const char* text;
    };
    const Case cases[] = {
        {{1, 0, false, 0, 0, {}}, "1 record read"},
        {{5, 1, false, 0, 0, {}}, "5 records read, 1 invalid line"},
        {{5, 2, true, 1, 0, {}}, "5 records read, 2 invalid lines; 1 point with coordinates"},
        {{9, 0, true, 3, 1, {{Reason::NoOrientation, "S1", 1}}},
         "9 records read; 3 points with coordinates, 1 without (station S1 has no backsight "
         "with coordinates and no reference azimuth: 1 shot skipped)"},
        {{20,
          0,
          true,
          4,
          8,
          {{Reason::BeforeFirstStation, "", 2},
           {Reason::StationUnknown, "A", 1},
           {Reason::MissingMeasurement, "B", 3},
           {Reason::StationUnknown, "C", 1},
           {Reason::StationUnknown, "D", 1}}},
         "20 records read; 4 points with coordinates, 8 without (2 shots before the first "
         "station setup; station A has no coordinates: 1 shot skipped; station B: 3 shots "
         "without a distance or an angle; and 2 more)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(jobSummaryText(c.summary), c.text);
    }
}

}  // namespace
}  // namespace linvale::frontend
