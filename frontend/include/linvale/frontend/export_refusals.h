// The exports the program refuses for a job's settings, with its messages:
// TDS knows neither the Nadir vertical angle nor mils, the SoftDesk field
// book neither the compass vertical angle nor mils of 6000.
#pragma once

#include <string>
#include <string_view>

#include "linvale/records.h"

namespace linvale::frontend {

// The message with which the program refuses the export of format
// `formatName` ("TDS Format", "SoftDesk Field Book", ...) for a job with
// `settings`; empty when the export may run.
std::string exportRefusal(std::string_view formatName, const JobSettings& settings);

}  // namespace linvale::frontend
