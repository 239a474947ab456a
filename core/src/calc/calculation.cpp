/*
 * Turns a job's records into a table of point coordinates. Coordinate records are copied as given,
 * each station setup fixes an origin and orientation from its occupied and backsight points, and
 * each later observation is reduced to a horizontal distance and an azimuth from the current
 * station. Every coordinate goes through addEntry, which either adds a new name or settles a
 * duplicate by dialog or by the choice remembered in the library state, writing each decision to
 * the calculation log. A remote-benchmark comment can change a station's elevation and restart the
 * walk at that station. CoordTable is a name index over a realloc'd array that is handed to the C
 * caller.
 */
#include "calc/calculation.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_set>

#include "calc/calc_log.h"
#include "format/fields.h"
#include "format/raw_reader.h"
#include "format/units.h"
#include "linvale/platform/text.h"
#include "linvale/platform/ui_host.h"
#include "model/library_state.h"
#include "model/status.h"

namespace linvale {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr std::string_view kRemoteBenchmark = "Remote BM Calc.Z=";
constexpr std::string_view kKeptText = "Old coordinates remain; new coordinates are discarded.";

// The choices of the duplicate-point dialog, in its order.
enum Choice { kReplace = 0, kRename, kKeep, kReplaceAll, kKeepAll, kRaptorRule };
// The position of each text is the Choice value the dialog returns and that duplicate() switches
// on.
constexpr std::array<const char*, 6> kChoiceTexts = {
    "Discard old coordinates.  Replace with new coordinates.",
    "Keep old coordinates.  Enter new point name for duplicate record.",
    "Keep old coordinates.  Discard new ones.",
    "Replace all old coordinates with new ones.",
    "Keep all old coordinates.  Discard all new coordinates.",
    "Apply RaptorA/B duplicate point rule to all.",
};
// Longest new name the rename choice accepts; the dialog's check rejects anything longer.
constexpr std::size_t kNewNameLength = 12;

// "Holds a value": anything but the exact bit pattern of LV_NO_VALUE.
bool holdsValue(double value) {
    // Comparing bytes instead of using == means only that exact bit pattern counts as empty.
    const double none = LV_NO_VALUE;
    return std::memcmp(&value, &none, sizeof value) != 0;
}

std::string typeCode(int sc) {
    if (sc == LV_SC_INVALID) {
        return "IN";
    }
    const std::string_view code = raw::codeOf(sc);
    return code.empty() ? "??" : std::string(code);
}

// The current station setup. measuredPoint uses it until the next setup replaces it, and valid
// stays false after a failed setup, so the observations that follow get no coordinates.
struct Station {
    bool valid = false;
    double north = 0.0;
    double east = 0.0;
    double elevation = 0.0;
    double instrumentHeight = 0.0;
    // circleReading is the horizontal circle reading toward the backsight and azimuth is the grid
    // azimuth of that direction; their difference turns an observed horizontal angle into an
    // azimuth.
    double circleReading = 0.0;  // radians
    double azimuth = 0.0;        // radians
};

// One pass of the calculation over one job. calculate() builds it for each call, so the log
// numbering, the prompting flag and the applied benchmarks all start fresh.
class Calculation {
  public:
    Calculation(Job& job, const JobSettings& settings, LvWindow* parent, bool reportProgress,
                CoordTable& table)
        : m_job(job),
          m_settings(settings),
          m_parent(parent),
          m_reportProgress(reportProgress),
          m_table(table),
          m_radius(earthRadius(settings.dist_unit)) {}

    int run();

  private:
    // The names a record will look up, fetched ahead of the walk: the index
    // of a large table is far bigger than the processor's caches.
    static constexpr std::size_t kLookAhead = 8;
    void prefetchNames(const SurveyRecord& record) const;
    // The record itself, fetched before the walk reaches it.
    static void prefetchRecord(const SurveyRecord& record) {
        const char* bytes = reinterpret_cast<const char*>(&record);
        // Steps of 64 bytes touch each cache line of the record once.
        for (std::size_t offset = 0; offset < sizeof record; offset += 64) {
            prefetch(bytes + offset);
        }
    }
    void knownPoint(std::size_t i);
    void stationSetup(std::size_t i);
    void measuredPoint(std::size_t i);
    // Returns the index to go on from when the benchmark restarts the walk.
    std::size_t remoteBenchmark(std::size_t i);

    void addEntry(const CoordTbl& entry, std::size_t record);
    void duplicate(const CoordTbl& entry, std::size_t old, std::size_t record);
    bool askDuplicate(const CoordTbl& entry, const CoordTbl& old);
    void log(LogAction action, std::string_view name, std::string_view results);
    std::string nezChange(const CoordTbl& old, const CoordTbl& entry) const;
    // The old entry takes the new coordinates (and ID); returns the log text.
    std::string takeOver(CoordTbl& old, const CoordTbl& entry, bool withId) const;
    const CoordTbl* find(std::string_view name) const;

    Job& m_job;
    const JobSettings& m_settings;
    LvWindow* m_parent;
    bool m_reportProgress;
    CoordTable& m_table;
    // The record each table entry was computed from, so that a point
    // computed again after a remote benchmark updates its own entry.
    std::vector<std::size_t> m_owner;
    // Remote-benchmark records already applied. Each one applies only once, so the restart it
    // causes cannot repeat forever.
    std::unordered_set<std::size_t> m_benchmarksApplied;
    Station m_station;
    CalculationLog m_log;
    // The earth radius in the job's distance unit, used by the curvature and sea-level reductions.
    double m_radius;
    // The first nonzero error: 1 when memory runs out, or the log's error code. Once it is set,
    // run() skips the remaining records.
    int m_err = 0;
    // Set when the duplicate dialog is cancelled; every record after that is skipped.
    bool m_abort = false;
    // Cleared by the "all" choices and by the RaptorA/B choice. After that, duplicates take the
    // remembered choice without opening a dialog.
    bool m_prompting = true;
};

// Builds a table entry from a record's name, ID, type and code, using the coordinates given.
CoordTbl entryOf(const SurveyRecord& r, double north, double east, double elevation) {
    CoordTbl entry;
    // Zeroing first leaves every byte after the copied text at zero, so the table handed out
    // carries no leftover memory.
    std::memset(&entry, 0, sizeof entry);
    platform::copyField(entry.name, platform::fieldText(r.PtNum));
    platform::copyField(entry.id, platform::fieldText(r.PtNumId));
    entry.N = north;
    entry.E = east;
    entry.Z = elevation;
    entry.type = r.SC;
    platform::copyField(entry.code, platform::fieldText(r.Code));
    return entry;
}

int Calculation::run() {
    const std::size_t count = m_job.size();
    LibraryState& state = libraryState();
    try {
        // Reserving for the whole job up front (at least 16 entries) avoids realloc and rehash
        // during the walk. It also keeps table pointers stable while the walk runs.
        m_table.reserve(count < 16 ? 16 : count);
        m_owner.reserve(count);
    } catch (const std::bad_alloc&) {
        m_err = 1;  // the table cannot be built: no record is processed
    }
    // The loop runs to the end even after an error or an abort, so progress still reaches count;
    // only the processing of records stops.
    for (std::size_t i = 0; i < count; ++i) {
        if (m_reportProgress && state.progressWindow != nullptr) {
            ui::host().calculationProgress(state.progressWindow, static_cast<int>(i),
                                           static_cast<int>(count));
        }
        // Records 16 ahead are fetched, and the index slots for the names of records 8 ahead. By
        // the time the walk reaches a record, both its bytes and its look-ups are likely in cache.
        if (i + 2 * kLookAhead < count) {
            prefetchRecord(m_job[i + 2 * kLookAhead]);
        }
        if (i + kLookAhead < count) {
            prefetchNames(m_job[i + kLookAhead]);
        }
        const SurveyRecord& record = m_job[i];
        if (record.Status != LV_STATUS_ACTIVE || m_err != 0 || m_abort) {
            continue;
        }
        try {
            switch (record.SC) {
                case LV_SC_CO:
                    // remoteBenchmark may move i back to just before a station setup, and the
                    // loop's ++i resumes there.
                    i = remoteBenchmark(i);
                    break;
                case LV_SC_ST:
                    stationSetup(i);
                    break;
                default:
                    if (isMeasurement(record.SC)) {
                        measuredPoint(i);
                    } else if (isCoordinateRecord(record.SC)) {
                        knownPoint(i);
                    }
                    break;
            }
        } catch (const std::bad_alloc&) {
            m_err = 1;
        }
    }
    // The closing entry is written even when no record was processed.
    const int closing = m_log.write(LogAction::Calculation, "",
                                    m_abort ? "Coordinate calculation attempt aborted."
                                            : "Coordinate calculation attempt finished.");
    // An earlier failure is not hidden by a closing entry that could be written.
    if (m_err == 0) {
        m_err = closing;
    }
    // Numbering restarts, so the next calculation starts entry 1 in a new log file.
    m_log.reset();
    return m_err;
}

// Mirrors the look-ups the walk will make: a station setup looks up its occupied and backsight
// names, and other records that produce coordinates look up their own name.
void Calculation::prefetchNames(const SurveyRecord& record) const {
    if (record.Status != LV_STATUS_ACTIVE) {
        return;
    }
    if (record.SC == LV_SC_ST) {
        m_table.prefetch(platform::fieldText(record.PtNum));
        m_table.prefetch(platform::fieldText(record.BSN));
    } else if (isMeasurement(record.SC) || isCoordinateRecord(record.SC)) {
        m_table.prefetch(platform::fieldText(record.PtNum));
    }
}

void Calculation::knownPoint(std::size_t i) {
    const SurveyRecord& r = m_job[i];
    addEntry(entryOf(r, r.Northing, r.Easting, r.Elev), i);
}

// Returns the first entry of that name. The pointer goes stale when the table grows, so callers
// read it before any addEntry.
const CoordTbl* Calculation::find(std::string_view name) const {
    const std::size_t i = m_table.find(name);
    return i == CoordTable::npos ? nullptr : &m_table[i];
}

// Example: occupied point at N 0, E 0 and backsight at N 0, E 10 give dn 0 and de 10, and
// atan2(10, 0) = π/2, so the backsight lies at 90°; with zero_azimuth 1 this becomes 270°.
void Calculation::stationSetup(std::size_t i) {
    SurveyRecord& r = m_job[i];
    // Cleared first, so a setup that fails leaves no station behind.
    m_station.valid = false;
    const CoordTbl* occupied = find(platform::fieldText(r.PtNum));
    if (occupied == nullptr) {
        log(LogAction::Failed, "", "Invalid station setup - Occupied point name not found.");
        return;
    }
    Station s;
    s.north = occupied->N;
    s.east = occupied->E;
    s.elevation = occupied->Z;
    s.instrumentHeight = r.HI;
    const char unit = m_settings.angle_unit;
    if (const CoordTbl* backsight = find(platform::fieldText(r.BSN)); backsight != nullptr) {
        const double dn = backsight->N - s.north;
        const double de = backsight->E - s.east;
        // Coincident points get azimuth 0 instead of going through atan2(0, 0).
        double a = (dn == 0.0 && de == 0.0) ? 0.0 : std::atan2(de, dn);
        if (m_settings.zero_azimuth == 1) {
            a += kPi;
        }
        if (a < 0.0) {
            a += 2.0 * kPi;
        }
        s.azimuth = a;
        if (holdsValue(r.Razim)) {
            s.circleReading = units::toRadians(unit, r.Razim);
        } else {
            // With ha_raw_data 0, the circle reading equals the azimuth, so az = ha later and
            // horizontal angles are used as azimuths. Otherwise the reading is 0 and the angles
            // are added to the backsight azimuth.
            s.circleReading = m_settings.ha_raw_data == 0 ? a : 0.0;
        }
    } else {
        // Without a backsight point, Razim must supply the reference. TrueAz gives the azimuth
        // when it holds a value; otherwise the reading itself serves as the azimuth.
        if (!holdsValue(r.Razim)) {
            log(LogAction::Failed, "",
                "Invalid station setup - Missing point name and reference azimuth.");
            return;
        }
        s.circleReading = units::toRadians(unit, r.Razim);
        s.azimuth = holdsValue(r.TrueAz) ? units::toRadians(unit, r.TrueAz) : s.circleReading;
    }
    s.valid = true;
    m_station = s;
    // The readings in use are written back to the record in the job's angle unit, including values
    // that were derived here.
    units::fromRadians(unit, s.circleReading, r.Razim);
    units::fromRadians(unit, s.azimuth, r.TrueAz);
}

// Reduces slope distance SD, horizontal angle HA and vertical angle VA to coordinates from the
// current station, then adds the point to the table.
void Calculation::measuredPoint(std::size_t i) {
    SurveyRecord& r = m_job[i];
    // An observation before any valid station gets no new coordinates: earlier ones are cleared,
    // and nothing enters the table.
    if (!m_station.valid) {
        if (holdsValue(r.Northing) && holdsValue(r.Easting)) {
            r.Northing = r.Easting = r.Elev = LV_NO_VALUE;
        }
        return;
    }
    const char unit = m_settings.angle_unit;
    const double ha = units::toRadians(unit, r.HA);
    double va = units::toRadians(unit, r.VA);
    // zero_va 0 leaves a zenith angle as read, 1 turns it by π − va, and 2 and 3 convert an angle
    // from the horizon by π/2 − va. Example: with zero_va 2 a level sight of 0 becomes π/2, which
    // gives hd = SD and vd = 0.
    switch (m_settings.zero_va) {
        case 1:
            va = kPi - va;
            break;
        case 2:
        case 3:
            va = kPi / 2.0 - va;
            break;
        default:
            break;
    }
    // Only converted angles are wrapped into [0, 2π).
    if (m_settings.zero_va != 0 && va < 0.0) {
        va += 2.0 * kPi;
    }
    const double sd = r.SD;
    // fabs keeps hd positive for a zenith angle above π, whose sine is negative.
    double hd = std::fabs(std::sin(va) * sd);
    double vd = std::cos(va) * sd;
    // Curvature and refraction corrections with coefficient k. The vertical term uses hd0, the
    // distance before its own correction.
    if (m_settings.cr_adjust != 0) {
        const double k = m_settings.cr_coefficient;
        const double hd0 = hd;
        hd -= (sd * sd * std::sin(2.0 * va) / (2.0 * m_radius)) * (1.0 - k / 2.0);
        vd += (hd0 * hd0 / (2.0 * m_radius)) * (1.0 - k);
    }
    // Without a station elevation there is no height to reduce from: the
    // marker of an empty elevation is not -999999 m.
    if (m_settings.sea_level_adjust != 0 && holdsValue(m_station.elevation)) {
        // Scales the distance by R / (R + h), where h is the mean height of the line: the station
        // elevation plus half of vd.
        hd = hd * m_radius / (m_radius + m_station.elevation + vd / 2.0);
    }
    if (m_settings.scale_adjust != 0) {
        hd *= m_settings.scale_factor;
    }
    // Example: azimuth π/2, circleReading π/2 and ha π/2 give az = π/2, so cos is 0 and sin is 1,
    // and the point lies hd east of the station.
    const double az = m_station.azimuth - m_station.circleReading + ha;
    if (m_settings.zero_azimuth == 1) {
        // Negating hd equals turning az by π, since the cosine and sine of an angle plus π are
        // both negated.
        hd = -hd;
    }
    r.Northing = m_station.north + std::cos(az) * hd;
    r.Easting = m_station.east + std::sin(az) * hd;
    // No elevation from a station, instrument or target height that holds
    // none: the sum would look like a number near -999999.
    const bool heights = holdsValue(m_station.elevation) &&
                         holdsValue(m_station.instrumentHeight) && holdsValue(r.HT);
    // Elevation = station Z + instrument height − target height + vd.
    r.Elev = heights ? m_station.elevation + m_station.instrumentHeight - r.HT + vd : LV_NO_VALUE;
    addEntry(entryOf(r, r.Northing, r.Easting, r.Elev), i);
}

// Example: "Remote BM Calc.Z=102.5" sets the occupied point of the nearest earlier station setup
// to Z 102.5. The walk then restarts at that setup, so every observation after it is computed
// again with the new height.
std::size_t Calculation::remoteBenchmark(std::size_t i) {
    // A comment without a number changes nothing.
    const std::optional<double> elevation = remoteBenchmarkElevation(m_job[i]);
    // No number, or a record already applied, leaves the walk where it is.
    if (!elevation || !m_benchmarksApplied.insert(i).second) {
        return i;
    }
    const double value = *elevation;
    for (std::size_t j = i; j-- > 0;) {
        if (m_job[j].SC != LV_SC_ST) {
            continue;
        }
        const std::size_t at = m_table.find(platform::fieldText(m_job[j].PtNum));
        // Only the nearest earlier station counts. An unknown occupied point, or an elevation that
        // already equals the value, ends the search without a restart.
        if (at == CoordTable::npos || m_table[at].Z == value) {
            return i;
        }
        m_table[at].Z = value;
        // When j is 0, j − 1 wraps to the largest size_t, and the loop's ++i brings it back to 0.
        return j - 1;  // the walk goes on at the station (the loop steps to j)
    }
    return i;
}

// One index walk: findOrPush either adds the new name and returns npos, or returns the index of
// the existing entry.
void Calculation::addEntry(const CoordTbl& entry, std::size_t record) {
    const std::size_t at = m_table.findOrPush(entry);
    if (at == CoordTable::npos) {
        // m_owner grows in step with the table, so m_owner[k] is the record that entry k came
        // from.
        m_owner.push_back(record);
        return;
    }
    if (m_owner[at] == record) {
        // The same record computed again after a remote benchmark.
        m_table[at] = entry;
        return;
    }
    duplicate(entry, at, record);
}

// The log text for a replacement, with each value at four decimals.
std::string Calculation::nezChange(const CoordTbl& old, const CoordTbl& entry) const {
    using platform::fixed;
    return "Old NEZ values: " + fixed(old.N, 4) + " " + fixed(old.E, 4) + " " + fixed(old.Z, 4) +
           "\n             New NEZ values: " + fixed(entry.N, 4) + " " + fixed(entry.E, 4) + " " +
           fixed(entry.Z, 4);
}

std::string Calculation::takeOver(CoordTbl& old, const CoordTbl& entry, bool withId) const {
    const std::string change = nezChange(old, entry);
    if (withId) {
        std::memcpy(old.id, entry.id, sizeof old.id);
    }
    old.N = entry.N;
    old.E = entry.E;
    old.Z = entry.Z;
    return change;
}

void Calculation::duplicate(const CoordTbl& entry, std::size_t oldIndex, std::size_t record) {
    LibraryState& state = libraryState();
    // Exact comparison: any difference at all counts as changed coordinates.
    const bool differs = entry.N != m_table[oldIndex].N || entry.E != m_table[oldIndex].E ||
                         entry.Z != m_table[oldIndex].Z;
    // A duplicate with identical coordinates never opens the dialog and goes straight to the
    // remembered choice.
    if (m_prompting && differs) {
        if (!askDuplicate(entry, m_table[oldIndex])) {
            m_abort = true;
            return;
        }
    }
    const std::string name(platform::fieldText(entry.name));
    // old refers into the table, whose storage addEntry may move by realloc; the rename branch
    // does not touch old after addEntry.
    CoordTbl& old = m_table[oldIndex];
    switch (state.duplicates.choice) {
        case kReplace:
            log(LogAction::Replace, name, takeOver(old, entry, true));
            break;
        case kRename: {
            // Identical coordinates keep the existing entry: renaming them
            // would give the table two entries of the new name.
            if (!differs) {
                break;
            }
            const std::string& newName = state.duplicates.newName;
            // The job record itself takes the new name, so a restart after a remote benchmark
            // computes it under that name.
            platform::copyField(m_job[record].PtNum, newName);
            CoordTbl renamed = entry;
            platform::copyField(renamed.name, newName);
            // The renamed entry goes through addEntry like any other, so it is indexed and owned
            // by this record.
            addEntry(renamed, record);
            log(LogAction::Rename, name,
                platform::strprintf("Duplicate record now contains point name %s.",
                                    newName.c_str()));
            break;
        }
        case kKeep:
            log(LogAction::Keep, name, kKeptText);
            break;
        case kReplaceAll:
            m_prompting = false;
            // Unlike Replace, the "all" replacement keeps the old entry's ID.
            log(LogAction::ReplaceAll, name, takeOver(old, entry, false));
            break;
        case kKeepAll:
            m_prompting = false;
            log(LogAction::KeepAll, name, kKeptText);
            break;
        case kRaptorRule: {
            m_prompting = false;
            // Under the RaptorA/B rule, an old entry computed from a measurement takes the new
            // coordinates and ID, while an entry from a coordinate record is kept.
            if (isMeasurement(old.type)) {
                log(LogAction::RaptorRule, name, takeOver(old, entry, true));
            } else {
                log(LogAction::RaptorRule, name, kKeptText);
            }
            break;
        }
        default:
            break;  // no dialog yet in this process: nothing to apply
    }
}

// Fills the duplicate dialog with the old and new rows and the six choices, and stores an accepted
// answer in the library state. Returns false when the user aborts.
bool Calculation::askDuplicate(const CoordTbl& entry, const CoordTbl& old) {
    LibraryState& state = libraryState();
    ui::DuplicatePointDialog dialog;
    const bool pegline = state.peglineMode != 0;
    dialog.windowTitle = pegline ? "Duplicate Point in Data File" : "Duplicate Point Options";
    dialog.heading = pegline ? "Pegline has detected a duplicate record in the data file."
                             : "Linvale has detected a duplicate record:";
    dialog.staticHeads = {"Rec. Type", "Pt. Name"};
    const bool enz = m_settings.coord_order == 1;
    // ENZ order swaps the first two columns in the header and in both rows.
    dialog.columns =
        enz ? std::array<std::string, 3>{"E", "N", "Z"} : std::array<std::string, 3>{"N", "E", "Z"};
    auto row = [&](const char* label, const CoordTbl& e) {
        ui::DuplicatePointDialog::Row r;
        r.label = label;
        r.typeCode = typeCode(e.type);
        r.name = std::string(platform::fieldText(e.name));
        const double first = enz ? e.E : e.N;
        const double second = enz ? e.N : e.E;
        r.values = {platform::fixed(first, 4, 11), platform::fixed(second, 4, 11),
                    platform::fixed(e.Z, 4, 11)};
        return r;
    };
    dialog.oldRow = row("Old:", old);
    dialog.newRow = row("New:", entry);
    for (std::size_t c = 0; c < kChoiceTexts.size(); ++c) {
        dialog.choices[c] = kChoiceTexts[c];
    }
    // The first dialog, or one with no stored choice, preselects Replace; later dialogs preselect
    // the previous choice.
    dialog.preselected = state.firstDuplicateDialog || state.duplicates.choice < 0
                             ? kReplace
                             : state.duplicates.choice;
    dialog.renameChoice = kRename;
    dialog.maxNameLength = static_cast<int>(kNewNameLength);
    // Example: choice kRename with "0" gives "Invalid Point Name", and any other choice with a
    // non-empty name gives the option-2 message. An empty string means the answer is accepted.
    dialog.check = [this](int choice, const std::string& name) -> std::string {
        if (choice < kReplace || choice > kRaptorRule) {
            return "Invalid choice";
        }
        if (choice != kRename) {
            return name.empty() ? "" : "New point name is invalid unless\n option 2 is selected.";
        }
        if (name.empty()) {
            return "Point name must have a valid entry.";
        }
        if (name == "0") {
            return "Invalid Point Name";
        }
        // A name already in the table would give two entries of one name, so it is refused.
        if (name.size() > kNewNameLength || find(name) != nullptr) {
            return "Point name already exists";
        }
        return "";
    };
    const ui::DuplicatePointAnswer answer = ui::host().duplicatePoint(m_parent, dialog);
    // The host returns only what OK accepts; anything else counts as Abort.
    if (answer.abort || !dialog.check(answer.choice, answer.name).empty()) {
        return false;
    }
    // Kept in the library state, so later duplicates and later calculations in this process start
    // from this choice and name.
    state.firstDuplicateDialog = false;
    state.duplicates.choice = answer.choice;
    state.duplicates.newName = answer.name;
    return true;
}

// A log error is recorded only when no earlier error is set.
void Calculation::log(LogAction action, std::string_view name, std::string_view results) {
    const int result = m_log.write(action, name, results);
    if (result != 0 && m_err == 0) {
        m_err = result;
    }
}

}  // namespace

// Example: notes "Remote BM Calc.Z=102.5 ft" are cut at the blank to "102.5", which gives 102.5.
// Notes without that exact prefix, or a non-CO record, give nothing.
std::optional<double> remoteBenchmarkElevation(const SurveyRecord& record) {
    const std::string_view notes = platform::fieldText(record.Notes);
    if (record.SC != LV_SC_CO || notes.substr(0, kRemoteBenchmark.size()) != kRemoteBenchmark) {
        return std::nullopt;
    }
    std::string_view text = notes.substr(kRemoteBenchmark.size());
    text = text.substr(0, text.find_first_of(" \t"));
    double value = 0.0;
    if (!fields::parseNumber(text, value)) {
        return std::nullopt;
    }
    return value;
}

// FNV-1a over the bytes, then the high bits folded into the low ones, since slotOf takes the slot
// from the low bits and the tag from the high 32.
std::uint64_t CoordTable::hashOf(std::string_view name) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (const char c : name) {
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return h ^ (h >> 29);
}

// Linear probing from hash & mask. The mask works because the slot count is always a power of two
// from 64. The walk ends because at most half the slots are ever used, so it always meets an empty
// slot.
std::size_t CoordTable::slotOf(std::string_view name, std::uint64_t hash) const {
    const std::size_t mask = m_slots.size() - 1;
    const std::uint32_t tag = tagOf(hash);
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const Slot& s = m_slots[slot];
        if (s.index == 0) {
            return slot;
        }
        if (s.tag != tag) {
            continue;
        }
        // Same name: the same characters, then the end of the stored name.
        const char* stored = m_entries[s.index - 1].name;
        // The stored name matches when its bytes equal name and the next byte ends it. The size
        // test keeps that read inside the field.
        if (name.size() < sizeof m_entries->name &&
            std::memcmp(stored, name.data(), name.size()) == 0 && stored[name.size()] == '\0') {
            return slot;
        }
    }
}

std::size_t CoordTable::find(std::string_view name) const {
    if (m_slots.empty()) {
        return npos;
    }
    const std::uint32_t index = m_slots[slotOf(name, hashOf(name))].index;
    return index == 0 ? npos : index - 1;
}

// Moves every occupied slot into a fresh zeroed array; the tags stay and only positions change.
void CoordTable::rehash(std::size_t slots) {
    ZeroedArray<Slot> fresh(slots);
    const std::size_t mask = slots - 1;
    for (const Slot& s : m_slots) {
        if (s.index == 0) {
            continue;
        }
        // The hash is computed again from the entry's name, because a slot keeps only the high 32
        // bits of it.
        std::size_t slot = hashOf(platform::fieldText(m_entries[s.index - 1].name)) & mask;
        while (fresh[slot].index != 0) {
            slot = (slot + 1) & mask;
        }
        fresh[slot] = s;
    }
    m_slots.swap(fresh);
}

void CoordTable::grow(std::size_t capacity) {
    // realloc keeps the entries but may move them, so any pointer or reference into the table goes
    // stale.
    void* grown = std::realloc(m_entries, capacity * sizeof(CoordTbl));
    if (grown == nullptr) {
        throw std::bad_alloc();
    }
    m_entries = static_cast<CoordTbl*>(grown);
    adviseHugePages(m_entries, capacity * sizeof(CoordTbl));
    m_capacity = capacity;
}

void CoordTable::reserve(std::size_t entries) {
    if (entries > m_capacity) {
        grow(entries);
    }
    // The smallest power of two from 64 that is at least twice entries; for example, 100 entries
    // give 256 slots.
    std::size_t slots = 64;
    while (slots < entries * 2) {
        slots *= 2;
    }
    if (slots > m_slots.size()) {
        rehash(slots);
    }
}

void CoordTable::store(std::size_t slot, std::uint64_t hash) {
    // Called after m_size is incremented, so the stored index is the entry's position + 1, which
    // leaves 0 to mean empty.
    m_slots[slot] = Slot{static_cast<std::uint32_t>(m_size), tagOf(hash)};
}

void CoordTable::push_back(const CoordTbl& entry) {
    if (m_size == m_capacity) {
        // Capacity starts at 16 and doubles after that.
        grow(m_capacity < 16 ? 16 : m_capacity * 2);
    }
    // At most half the slots in use keeps the probes short.
    if ((m_size + 1) * 2 > m_slots.size()) {
        rehash(m_slots.empty() ? 64 : m_slots.size() * 2);
    }
    const std::string_view name = platform::fieldText(entry.name);
    const std::uint64_t hash = hashOf(name);
    // The slot is found before appending. If the name is present, slotOf returns its occupied
    // slot, and that slot stays as it is.
    const std::size_t slot = slotOf(name, hash);
    m_entries[m_size] = entry;
    ++m_size;
    // An earlier entry of the name keeps it.
    if (m_slots[slot].index == 0) {
        store(slot, hash);
    }
}

std::size_t CoordTable::findOrPush(const CoordTbl& entry) {
    const std::string_view name = platform::fieldText(entry.name);
    const std::uint64_t hash = hashOf(name);
    if (!m_slots.empty()) {
        const std::size_t slot = slotOf(name, hash);
        if (m_slots[slot].index != 0) {
            return m_slots[slot].index - 1;
        }
        // When capacity and load already allow, the entry goes straight into the empty slot the
        // search ended on. Otherwise push_back grows or rehashes first and probes again.
        if (m_size < m_capacity && (m_size + 1) * 2 <= m_slots.size()) {
            m_entries[m_size] = entry;
            ++m_size;
            store(slot, hash);
            return npos;
        }
    }
    push_back(entry);
    return npos;
}

// With no entries, the buffer is freed here and null is returned. Otherwise ownership passes to
// the caller, who frees it with FreeCoordTbl, and the emptied table's destructor frees nothing.
CoordTbl* CoordTable::release() {
    CoordTbl* out = m_size == 0 ? nullptr : m_entries;
    if (out == nullptr) {
        std::free(m_entries);
    }
    m_entries = nullptr;
    m_size = m_capacity = 0;
    ZeroedArray<Slot>().swap(m_slots);
    return out;
}

// The metre radius divided by the foot constant of units: 'F' and 'N' pick the two feet, and any
// other unit keeps metres.
double earthRadius(char distanceUnit) {
    constexpr double kMetres = 6372000.0;
    switch (distanceUnit) {
        case 'F':
            return kMetres / units::kUsSurveyFoot;
        case 'N':
            return kMetres / units::kInternationalFoot;
        default:
            return kMetres;
    }
}

int calculate(Job& job, const JobSettings& settings, LvWindow* parent, bool reportProgress,
              CoordTable& table) {
    Calculation calculation(job, settings, parent, reportProgress, table);
    return calculation.run();
}

}  // namespace linvale

using namespace linvale;

namespace {

// What the calculation's err means, in words.
Status calculationStatus(int err) {
    switch (err) {
        case 0:
            return LV_OK;
        // The log error names the file by building a fresh CalculationLog, which resolves the same
        // path setting.
        case LV_ERR_LOG:
            return {err, "the calculation log '" + CalculationLog().path().string() +
                             "' cannot be written"};
        default:
            return {err, "the coordinate table cannot be built"};
    }
}

// The calculation of a slot's job; `table` receives the coordinate table.
Status calculateSlot(int job, const JobSettings* settings, LvWindow* parent, bool progress,
                     CoordTable& table) {
    Job* records = libraryState().jobs.find(job);
    if (records == nullptr || settings == nullptr) {
        // An unknown job and null settings are reported the same way.
        return noSuchJob(job);
    }
    try {
        return calculationStatus(calculate(*records, *settings, parent, progress, table));
    } catch (const std::bad_alloc&) {
        return calculationStatus(1);
    }
}

}  // namespace

extern "C" {

LINVALE_API CoordTbl* ReprocessEx(int job, const JobSettings* settings, LvWindow* parent,
                                  int* count, int* err) {
    CoordTable table;
    CoordTbl* entries = nullptr;
    int n = 0;
    reportTo(err, [&] {
        Status status = calculateSlot(job, settings, parent, true, table);
        n = static_cast<int>(table.size());
        // The table is released even when the status reports an error, so whatever it held up to
        // the failure is returned.
        entries = table.release();
        return status;
    });
    // count is n only when an array comes back, and 0 otherwise.
    if (count != nullptr) {
        *count = entries != nullptr ? n : 0;
    }
    return entries;
}

LINVALE_API void Reprocess(int job, const JobSettings* settings, LvWindow* parent, int* err) {
    reportTo(err, [&] {
        // The table is dropped when the lambda ends; only the changes to the job's records and the
        // log remain.
        CoordTable table;
        return calculateSlot(job, settings, parent, false, table);
    });
}

LINVALE_API void FreeCoordTbl(CoordTbl* table) {
    std::free(table);
}

LINVALE_API void LinvaleDll_SetCalcLogPath(const char* path) {
    // A null path stores an empty string, which path() treats as no path set.
    libraryState().calculationLogPath = path != nullptr ? path : "";
}

}  // extern "C"
