// A database as raw text lines: the header comments, the settings lines,
// then every record of the chain in the maker's raw data format, with
// distances and angles in the units of the job settings.
#pragma once

#include <functional>
#include <string>

#include "linvale/records.h"

namespace raptordb {

// Takes each line (without its line end); false refuses it and ends the
// walk.
using LineSink = std::function<bool(const std::string&)>;

// 0 done; 1 a line was refused; -8 the database cannot be opened; -10 a
// storage failure while reading (the lines so far are given); -13.
int writeRawLines(const JobSettings& settings, const char* base, const LineSink& sink);

// The pieces, for the tests.
std::string packedDegrees(double radians);
std::string angleText(double radians, char angleUnit);
double verticalAngle(double elevation, int zeroVa);
// "dd-Mon-yyyy hh:mm:ss" of a station's packed date and time fields.
std::string stationDateTime(unsigned date, unsigned time);

}  // namespace raptordb
