/*
 * Counts what a job holds and builds the summary text shown after the job is read or calculated.
 * summarizeJob scans record types, states and coordinate flags in blocks, split over two halves of
 * the job, to count invalid lines and measured points left without coordinates. Only when some
 * points are left out does explain walk the records again, grouping them by station setup and
 * giving each group a reason. uncalculatedText and jobSummaryText then render a JobSummary as one
 * line.
 */
#include "linvale/frontend/job_summary.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "linvale/platform/second_thread.h"
#include "linvale/platform/text.h"

namespace linvale::frontend {

namespace {

// Shot types whose coordinates come from a setup. A missing coordinate on one of these counts as
// uncalculated.
bool measured(int sc) {
    return sc == LV_SC_SS || sc == LV_SC_CP || sc == LV_SC_SO;
}

// Types whose coordinates are taken as given, so their names become known as soon as they are met.
bool knownPoint(int sc) {
    return sc == LV_SC_RE || sc == LV_SC_CC || sc == LV_SC_UP || sc == LV_SC_MP || sc == LV_SC_MC ||
           sc == LV_SC_UC;
}

bool holds(double value) {
    return value != LV_NO_VALUE;
}

// For example, counted(1, "shot", "shots") gives "1 shot" and counted(0, "shot", "shots") gives "0
// shots".
std::string counted(int n, std::string_view one, std::string_view many) {
    return std::to_string(n) + ' ' + std::string(n == 1 ? one : many);
}

// The second walk, taken only when points were left without coordinates: the
// names that have coordinates are followed in job order, as the calculation
// learns them, to tell which setups could not be used and why.
void explain(int job, int count, JobSummary& summary) {
    using Reason = UncalculatedGroup::Reason;
    std::unordered_set<std::string> known;
    UncalculatedGroup current;  // the setup the walk is in
    // Pushes the group only when it left points out, then resets its count. The station and reason
    // stay until the next station record sets them.
    auto close = [&] {
        if (current.points > 0) {
            summary.groups.push_back(current);
        }
        current.points = 0;
    };
    SurveyRecord r;
    for (int i = 0; i < count; ++i) {
        GetDataFromCont(job, i, &r);
        // Only active records take part, as in the uncalculated count of summarizeJob.
        if (r.Status != LV_STATUS_ACTIVE) {
            continue;
        }
        const std::string name(platform::fieldText(r.PtNum));
        if (r.SC == LV_SC_ST) {
            close();
            current.station = name;
            // The backsight counts only if its name is already known at this point of the job, not
            // if it gets coordinates later.
            const bool backsight = known.count(std::string(platform::fieldText(r.BSN))) != 0;
            // An unknown station comes first. A known one still needs either a known backsight or
            // a reference azimuth.
            if (known.count(name) == 0) {
                current.reason = Reason::StationUnknown;
            } else if (!backsight && !holds(r.Razim)) {
                current.reason = Reason::NoOrientation;
            } else {
                // A usable station: only a missing value leaves a point out.
                current.reason = Reason::MissingMeasurement;
            }
        } else if (knownPoint(r.SC)) {
            known.insert(name);
        } else if (measured(r.SC)) {
            if (holds(r.Northing) && holds(r.Easting)) {
                known.insert(name);
            } else {
                // A shot without northing and easting counts against the setup the walk is in.
                ++current.points;
            }
        }
    }
    close();
}

}  // namespace

JobSummary summarizeJob(int job, int count, bool calculated, std::span<const CoordTbl> table) {
    JobSummary summary;
    summary.records = count;
    summary.calculated = calculated;
    // The point count comes from the coordinate table and is 0 for a job that is not calculated.
    summary.points = calculated ? static_cast<int>(table.size()) : 0;
    // Types, states and coordinate flags in blocks, without copying records;
    // a large job is walked in two halves at once.
    constexpr int kBlock = 4096;
    constexpr int kPlaced = LV_KIND_NORTHING | LV_KIND_EASTING;
    // Each half writes only its own Counts, aligned to 64 bytes so the two do not share a cache
    // line.
    struct alignas(64) Counts {
        int invalid = 0;
        int uncalculated = 0;
    };
    Counts parts[2];
    platform::inTwoHalves(static_cast<std::size_t>(std::max(count, 0)), 4 * kBlock,
                          [&](std::size_t begin, std::size_t end, int part) {
                              std::vector<int> sc(kBlock);
                              std::vector<int> status(kBlock);
                              std::vector<int> flags(kBlock);
                              Counts counts;
                              for (int first = static_cast<int>(begin);
                                   first < static_cast<int>(end); first += kBlock) {
                                  // The library may return fewer kinds than asked for, so only the
                                  // n returned are counted.
                                  const int n = LinvaleDll_RecordKinds(
                                      job, first, std::min(kBlock, static_cast<int>(end) - first),
                                      sc.data(), status.data(), flags.data());
                                  for (int i = 0; i < n; ++i) {
                                      if (sc[i] == LV_SC_INVALID) {
                                          ++counts.invalid;
                                      } else if (calculated && status[i] == LV_STATUS_ACTIVE &&
                                                 measured(sc[i]) &&
                                                 (flags[i] & kPlaced) != kPlaced) {
                                          ++counts.uncalculated;
                                      }
                                  }
                              }
                              parts[part] = counts;
                          });
    summary.invalid = parts[0].invalid + parts[1].invalid;
    summary.uncalculated = parts[0].uncalculated + parts[1].uncalculated;
    if (summary.uncalculated > 0) {
        // The second walk copies whole records, so it runs only when there is something to
        // explain.
        explain(job, count, summary);
    }
    return summary;
}

std::string uncalculatedText(const UncalculatedGroup& group) {
    using Reason = UncalculatedGroup::Reason;
    const std::string shots = counted(group.points, "shot", "shots");
    switch (group.reason) {
        case Reason::BeforeFirstStation:
            return shots + " before the first station setup";
        case Reason::StationUnknown:
            return "station " + group.station + " has no coordinates: " + shots + " skipped";
        case Reason::NoOrientation:
            return "station " + group.station +
                   " has no backsight with coordinates and no reference azimuth: " + shots +
                   " skipped";
        case Reason::MissingMeasurement:
            return "station " + group.station + ": " + shots + " without a distance or an angle";
    }
    return shots;
}

std::string jobSummaryText(const JobSummary& summary) {
    std::string text = counted(summary.records, "record", "records") + " read";
    if (summary.invalid > 0) {
        text += ", " + counted(summary.invalid, "invalid line", "invalid lines");
    }
    if (!summary.calculated) {
        return text;
    }
    text += "; " + counted(summary.points, "point", "points") + " with coordinates";
    if (summary.uncalculated == 0) {
        return text;
    }
    text += ", " + std::to_string(summary.uncalculated) + " without (";
    // At most three groups are named and the rest are only counted. For example, 5 groups give
    // three texts and "; and 2 more" inside the parentheses.
    constexpr std::size_t kNamed = 3;
    for (std::size_t i = 0; i < summary.groups.size() && i < kNamed; ++i) {
        text += (i > 0 ? "; " : "") + uncalculatedText(summary.groups[i]);
    }
    if (summary.groups.size() > kNamed) {
        text += "; and " + std::to_string(summary.groups.size() - kNamed) + " more";
    }
    return text + ")";
}

}  // namespace linvale::frontend
