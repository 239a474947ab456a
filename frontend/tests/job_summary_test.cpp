#include "linvale/frontend/job_summary.h"

#include <gtest/gtest.h>

#include "linvale/frontend/record_rows.h"
#include "linvale/linvale.h"
#include "linvale/test/job_slot.h"
#include "linvale/test/records.h"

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

// A large job is walked in two halves at once: what lies in either half,
// and at the seam, is counted once; comments that hold written invalid
// lines become invalid records again in both halves.
TEST(JobSummary, LargeJobsAreCountedInBothHalves) {
    constexpr int kCount = 40000;
    const int invalid[] = {3, kCount / 2 - 1, kCount / 2, kCount - 1};
    const int placeless[] = {10, kCount / 2 + 1, kCount - 2};
    const int written[] = {7, kCount / 2 + 5};
    test::JobSlot job(1);
    for (int i = 0; i < kCount; ++i) {
        SurveyRecord r = test::blankRecord(LV_SC_SS);
        r.Northing = r.Easting = 1.0;
        for (const int at : invalid) {
            r.SC = at == i ? LV_SC_INVALID : r.SC;
        }
        for (const int at : placeless) {
            r.Northing = at == i ? LV_NO_VALUE : r.Northing;
        }
        for (const int at : written) {
            if (at == i) {
                r.SC = LV_SC_CO;
                test::putText(r.Notes, "Invalid Record: XX,bad");
            }
        }
        job.append(r);
    }
    const JobSummary summary = summarizeJob(job.id(), kCount, true, {});
    EXPECT_EQ(summary.invalid, 4);
    EXPECT_EQ(summary.uncalculated, 3);

    EXPECT_EQ(restoreWrittenInvalidRecords(job.id(), kCount), 2);
    for (const int at : written) {
        EXPECT_EQ(job.record(at).SC, LV_SC_INVALID);
        EXPECT_STREQ(job.record(at).Notes, "XX,bad");
    }
    EXPECT_EQ(summarizeJob(job.id(), kCount, true, {}).invalid, 6);
}

}  // namespace
}  // namespace linvale::frontend
