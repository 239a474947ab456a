// Writing a job in the raw data text format: the settings header and one
// line per record. Lines end with CR LF.
#pragma once

#include <string>

#include "linvale/records.h"

namespace linvale::platform {
class AtomicFile;
}

namespace linvale::raw {

// The twelve header lines for `settings`, each with its line end.
std::string headerText(const JobSettings& settings);

// Appends the record's line with its line end to `out`; false (nothing
// appended) when the record's status admits no line in the file.
bool appendRecordLine(std::string& out, const SurveyRecord& record, const JobSettings& settings);

// Writes the header; err 0, or -3 at the first failed write.
void AddHeader(const JobSettings* settings, platform::AtomicFile& stream, int* err);

}  // namespace linvale::raw
