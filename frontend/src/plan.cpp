/*
 * Builds a plan view of a job, and a grid for finding points near a position. buildPlan reads each
 * drawn record once and keeps the points that hold a position. It then adds segments from stations
 * to their backsights, from stations to their shots and along figures, all as indices into the
 * point list, and computes the bounds last. Grid sorts point indices into square cells over those
 * bounds, and nearest looks only at the cells around a position.
 */
#include "linvale/frontend/plan.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "linvale/frontend/cogo.h"
#include "linvale/frontend/record_forms.h"
#include "linvale/linvale.h"
#include "linvale/platform/text.h"

namespace linvale::frontend::plan {

namespace {

bool drawn(const SurveyRecord& r) {
    // Deleted, invalid-status and invalid-type records take no part, not even as stations.
    return r.Status != LV_STATUS_INVALID && !isDeletedStatus(r.Status) && r.SC != LV_SC_INVALID;
}

bool hasPosition(const SurveyRecord& r) {
    return r.Northing != LV_NO_VALUE && r.Easting != LV_NO_VALUE && std::isfinite(r.Northing) &&
           std::isfinite(r.Easting);
}

// The figures' lines between the points of their shots, in record order.
void addFigures(Plan& plan, int job, int count) {
    if (count <= 0 || plan.points.empty()) {
        return;
    }
    std::vector<int> figures(static_cast<std::size_t>(count));
    std::vector<int> flags(static_cast<std::size_t>(count));
    if (LinvaleDll_ShotFigures(job, count, figures.data(), flags.data()) == 0) {
        return;
    }
    struct Line {
        int first = -1;
        int last = -1;
    };
    std::unordered_map<int, Line> lines;  // by figure
    for (std::size_t p = 0; p < plan.points.size(); ++p) {
        const auto record = static_cast<std::size_t>(plan.points[p].record);
        // Figure 0 means the record belongs to no figure.
        const int figure = figures[record];
        if (figure == 0) {
            continue;
        }
        const int here = static_cast<int>(p);
        Line& line = lines[figure];
        // Bit 0 of a record's flags restarts the figure at this point, as does the first point of
        // a figure. Otherwise a segment joins the point to the figure's previous point.
        if ((flags[record] & 1) != 0 || line.last < 0) {
            line = {here, here};
        } else {
            plan.segments.push_back({line.last, here, Segment::Kind::Figure});
            line.last = here;
        }
        // Bit 2 also joins the point back to the figure's first point, closing it.
        if ((flags[record] & 4) != 0 && line.first != here) {
            plan.segments.push_back({here, line.first, Segment::Kind::Figure});
        }
        // Bit 1 or bit 2 ends the figure, so its next point starts a new line.
        if ((flags[record] & 6) != 0) {
            line = {};
        }
    }
}

}  // namespace

Plan buildPlan(int job, int count) {
    Plan plan;
    // A name seen twice maps to its later point. Stations and backsights therefore join the last
    // point of that name in the job, even one that comes after the station record.
    std::unordered_map<std::string, int> byName;  // the last point of each name
    byName.reserve(static_cast<std::size_t>(std::max(count, 0)));
    plan.points.reserve(static_cast<std::size_t>(std::max(count, 0)));
    struct Station {
        int record;
        std::string name;
        std::string backsight;
    };
    std::vector<Station> stations;
    std::vector<std::pair<int, int>> shots;  // (station index, point index)
    SurveyRecord r;
    for (int i = 0; i < count; ++i) {
        GetDataFromCont(job, i, &r);
        if (!drawn(r)) {
            continue;
        }
        if (r.SC == LV_SC_ST) {
            stations.push_back({i, std::string(platform::fieldText(r.PtNum)),
                                std::string(platform::fieldText(r.BSN))});
            // Station records add no point of their own; their position comes from a point of the
            // same name.
            continue;
        }
        if (!cogo::holdsPoint(r.SC) || !hasPosition(r)) {
            continue;
        }
        const int index = static_cast<int>(plan.points.size());
        plan.points.push_back({r.Easting, r.Northing, i, r.SC, false});
        byName[std::string(platform::fieldText(r.PtNum))] = index;
        const bool measured = r.SC == LV_SC_SS || r.SC == LV_SC_CP || r.SC == LV_SC_SO;
        if (measured && !stations.empty()) {
            // A shot belongs to the latest station record before it. Shots before any station get
            // no shot segment.
            shots.emplace_back(static_cast<int>(stations.size()) - 1, index);
        }
    }
    std::vector<int> stationPoint(stations.size(), -1);
    for (std::size_t s = 0; s < stations.size(); ++s) {
        const auto at = byName.find(stations[s].name);
        if (at == byName.end()) {
            continue;
        }
        stationPoint[s] = at->second;
        plan.points[static_cast<std::size_t>(at->second)].station = true;
        if (const auto bs = byName.find(stations[s].backsight); bs != byName.end()) {
            plan.segments.push_back({at->second, bs->second, Segment::Kind::Backsight});
        }
    }
    for (const auto& [station, point] : shots) {
        const int from = stationPoint[static_cast<std::size_t>(station)];
        // Skipped when the station has no point, or when the shot is the station's own point.
        if (from >= 0 && from != point) {
            plan.segments.push_back({from, point, Segment::Kind::Shot});
        }
    }
    addFigures(plan, job, count);
    if (!plan.points.empty()) {
        // The bounds start at the first point, so no infinite start value is needed.
        Bounds b{plan.points[0].e, plan.points[0].n, plan.points[0].e, plan.points[0].n};
        for (const Point& p : plan.points) {
            b.minE = std::min(b.minE, p.e);
            b.maxE = std::max(b.maxE, p.e);
            b.minN = std::min(b.minN, p.n);
            b.maxN = std::max(b.maxN, p.n);
        }
        plan.bounds = b;
    }
    return plan;
}

Grid::Grid(const Plan& plan) : m_plan(plan) {
    const std::size_t count = plan.points.size();
    if (count == 0) {
        // An empty plan leaves the start table as {0, 0}: one cell with no entries.
        m_start.assign(2, 0);
        return;
    }
    const Bounds& b = plan.bounds;
    // The floor of 1e-9 keeps the cell size above zero when all points share an easting or a
    // northing.
    const double width = std::max(b.maxE - b.minE, 1e-9);
    const double height = std::max(b.maxN - b.minN, 1e-9);
    // About four points to a cell over the whole area.
    m_cellSize = std::max(std::sqrt(width * height / (static_cast<double>(count) / 4.0 + 1.0)),
                          std::max(width, height) / 4096.0);
    // For example, 396 points over 100 by 100 give a cell of sqrt(10000 / 100) = 10, and 11
    // columns and 11 rows.
    m_columns = std::clamp(static_cast<int>(width / m_cellSize) + 1, 1, 4096);
    m_rows = std::clamp(static_cast<int>(height / m_cellSize) + 1, 1, 4096);
    const std::size_t cells = static_cast<std::size_t>(m_columns) * m_rows;
    std::vector<int> cellOfPoint(count);
    // This is a counting sort. Each cell's count goes one slot up, the prefix sums turn counts
    // into start offsets, and the entries of cell c then lie from m_start[c] up to m_start[c + 1].
    m_start.assign(cells + 1, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const Point& p = plan.points[i];
        const int cell = cellOf(p.n, b.minN, m_rows) * m_columns + cellOf(p.e, b.minE, m_columns);
        cellOfPoint[i] = cell;
        ++m_start[static_cast<std::size_t>(cell) + 1];
    }
    for (std::size_t c = 0; c < cells; ++c) {
        m_start[c + 1] += m_start[c];
    }
    m_entries.resize(count);
    std::vector<int> next(m_start.begin(), m_start.end() - 1);
    for (std::size_t i = 0; i < count; ++i) {
        m_entries[static_cast<std::size_t>(next[static_cast<std::size_t>(cellOfPoint[i])]++)] =
            static_cast<int>(i);
    }
}

int Grid::cellOf(double value, double origin, int cells) const {
    const double at = std::floor((value - origin) / m_cellSize);
    // Positions below the origin, and NaN, go to cell 0; positions past the end go to the last
    // cell.
    if (!(at > 0)) {
        return 0;
    }
    return at >= cells - 1 ? cells - 1 : static_cast<int>(at);
}

int Grid::nearest(double e, double n, double radius) const {
    int best = -1;
    double bestDistance = radius * radius;
    query({e - radius, n - radius, e + radius, n + radius}, [&](int index) {
        const Point& p = m_plan.points[static_cast<std::size_t>(index)];
        const double d = (p.e - e) * (p.e - e) + (p.n - n) * (p.n - n);
        // Points exactly at the radius count, and on equal distances the point met later wins. A
        // return of -1 means no point lies within the radius.
        if (d <= bestDistance) {
            bestDistance = d;
            best = index;
        }
    });
    return best;
}

}  // namespace linvale::frontend::plan
