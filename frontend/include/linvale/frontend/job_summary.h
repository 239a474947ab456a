// What loading and calculating did to a job, for the one line the command
// line prints after its work: the records read, the unreadable lines, the
// points with coordinates, and the measured points left without coordinates
// with the reason (the station they were measured from).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "linvale/linvale.h"

namespace linvale::frontend {

// Measured points of one setup (or before the first one) that got no
// coordinates, and why.
struct UncalculatedGroup {
    enum class Reason {
        BeforeFirstStation,  // measured before any station setup
        StationUnknown,      // the station's point has no coordinates
        NoOrientation,       // no backsight with coordinates and no reference azimuth
        MissingMeasurement,  // a distance or an angle is missing
    };
    Reason reason = Reason::BeforeFirstStation;
    std::string station;  // the station's name; empty before the first station
    int points = 0;
};

struct JobSummary {
    int records = 0;
    int invalid = 0;  // unreadable lines kept as invalid records
    bool calculated = false;
    int points = 0;                         // entries of the coordinate table
    int uncalculated = 0;                   // active measured points without coordinates
    std::vector<UncalculatedGroup> groups;  // in job order
};

// Walks the `count` records of `job`; `table` is the coordinate table of
// its calculation (ignored unless `calculated`).
JobSummary summarizeJob(int job, int count, bool calculated, std::span<const CoordTbl> table);

// "25 records read, 1 invalid line; 9 points with coordinates, 2 without
// (station 1 has no coordinates: 2 shots skipped)". At most three reasons are
// named, then "and N more".
std::string jobSummaryText(const JobSummary& summary);

// "station 1 has no coordinates: 2 shots skipped" and the like.
std::string uncalculatedText(const UncalculatedGroup& group);

}  // namespace linvale::frontend
