// Coordinate lines into a database: each usable line (point number, an
// optional point ID, plan coordinates in the job's order, elevation, code)
// becomes an uploaded-coordinates record, each unusable one a comment
// record holding the line.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "database.h"
#include "linvale/records.h"

namespace raptordb {

// One line of a coordinate text as read.
struct CoordinateLine {
    bool usable = false;
    std::uint32_t number = 0;
    std::string id;
    double northing = 0;  // metres; NaN absent
    double easting = 0;
    double elevation = 0;
    std::string code;
};

// Reads one line (without its line end) as the writers read it.
CoordinateLine parseCoordinateLine(std::string_view line, const JobSettings& settings, bool withId);

// Gives the next line (without its line end): 1 a line, 0 the end, -5 a
// read error.
using LineSource = std::function<int(std::string&)>;

// Opens the database at `base` or creates it with `model` (RaptorA for the
// RaptorA model code, RaptorB for any other) and adds every line of
// `source`. 0; -5; -9 the database can neither be opened nor created;
// -11; -13.
int addCoordinateLines(const JobSettings& settings, const char* base, int model, bool withId,
                       const LineSource& source);

}  // namespace raptordb
