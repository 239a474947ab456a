// The plan of a job: every record that holds a point with coordinates, at
// its Easting and Northing, the station setups with the line to their
// backsight and the lines to the shots taken from them; and a grid that
// finds the points inside a rectangle without looking at the others, so a
// plan of a million points is drawn and searched in the time its visible
// part takes.
#pragma once

#include <cstdint>
#include <vector>

namespace linvale::frontend::plan {

struct Point {
    double e = 0.0;
    double n = 0.0;
    int record = 0;  // position in the job, from 0
    std::int32_t sc = 0;
    bool station = false;  // a station setup stands on it
};

struct Segment {
    // Figure: the line work that the shots' codes name (the field book's
    // figures).
    enum class Kind : std::uint8_t { Backsight, Shot, Figure };
    int from = 0;  // indexes into Plan::points
    int to = 0;
    Kind kind = Kind::Shot;
};

struct Bounds {
    double minE = 0.0;
    double minN = 0.0;
    double maxE = 0.0;
    double maxN = 0.0;
    bool empty() const { return maxE < minE || maxN < minN; }
};

struct Plan {
    std::vector<Point> points;
    std::vector<Segment> segments;
    Bounds bounds{1.0, 1.0, 0.0, 0.0};
};

// The plan of the `count` records of job slot `job`. Deleted and unreadable
// records are left out, and so are points without both coordinates. A
// station setup is drawn on the last point of its name (that point is
// marked as a station); its backsight is the last point named by its BSN;
// the shots that follow it up to the next station hang from it. The line
// work of the shots' codes joins their points figure by figure.
Plan buildPlan(int job, int count);

// The points of a plan by cell: a query visits the cells a rectangle covers.
class Grid {
  public:
    explicit Grid(const Plan& plan);
    // Calls `visit(index)` for every point inside the rectangle (edges
    // included).
    template <typename Visit>
    void query(const Bounds& area, Visit&& visit) const;
    // The point nearest to (e, n) within `radius`, or -1.
    int nearest(double e, double n, double radius) const;

  private:
    int cellOf(double value, double origin, int cells) const;

    const Plan& m_plan;
    int m_columns = 1;
    int m_rows = 1;
    double m_cellSize = 1.0;
    std::vector<int> m_start;  // per cell, the first of its entries in m_entries
    std::vector<int> m_entries;
};

template <typename Visit>
void Grid::query(const Bounds& area, Visit&& visit) const {
    if (m_plan.points.empty() || area.empty()) {
        return;
    }
    const Bounds& b = m_plan.bounds;
    const int c0 = cellOf(area.minE, b.minE, m_columns);
    const int c1 = cellOf(area.maxE, b.minE, m_columns);
    const int r0 = cellOf(area.minN, b.minN, m_rows);
    const int r1 = cellOf(area.maxN, b.minN, m_rows);
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const int cell = r * m_columns + c;
            for (int i = m_start[cell]; i < m_start[cell + 1]; ++i) {
                const Point& p = m_plan.points[static_cast<std::size_t>(m_entries[i])];
                if (p.e >= area.minE && p.e <= area.maxE && p.n >= area.minN && p.n <= area.maxN) {
                    visit(m_entries[i]);
                }
            }
        }
    }
}

}  // namespace linvale::frontend::plan
