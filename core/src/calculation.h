// The coordinate calculation: from station setups and observations to the
// coordinates of every measured point, and the table of all known points.
#pragma once

#include <vector>

#include "job_table.h"
#include "linvale/linvale.h"

namespace linvale {

// Runs the calculation on `job`; fills `table` and returns err (0, 1 the
// table cannot be built, -12 the log cannot be written).
int calculate(Job& job, const JobSettings& settings, LvWindow* parent, bool reportProgress,
              std::vector<CoordTbl>& table);

// The earth radius in the job's distance unit.
double earthRadius(char distanceUnit);

}  // namespace linvale
