// Writing a job in the raw data text format: the settings header and one
// line per record. Lines end with CR LF.
#pragma once

#include <string>

#include "linvale/records.h"

namespace linvale::raw {

// The twelve header lines for `settings`, each with its line end.
std::string headerText(const JobSettings& settings);

// Appends the record's line with its line end to `out`; false (nothing
// appended) when the record's status admits no line in the file.
bool appendRecordLine(std::string& out, const SurveyRecord& record, const JobSettings& settings);

}  // namespace linvale::raw
