// The JSON Lines output of linvale-cli: records, job settings and, later,
// coordinate table entries, with the number and text rules scripts rely on.
#pragma once

#include <string>
#include <string_view>

#include "linvale/linvale.h"

namespace linvale::cli {

// A double as "%.17g" (reads back to the same bits); null when not finite.
void appendJsonNumber(std::string& out, double value);
// A text as a JSON string: '"' and '\' escaped, bytes below 0x20 as \u00XX,
// bytes 0x80 to 0xFF as \u0080 to \u00FF (one code point per byte).
void appendJsonString(std::string& out, std::string_view text);

// The key of an object's member, with the ", " before it unless `first`.
void appendJsonKey(std::string& out, std::string_view key, bool first = false);

// {"SC": 2, "PtNum": "101", ...} with the 20 fields in record order.
std::string recordJson(const SurveyRecord& record);
// {"name": ..., "id": ..., "N": ..., "E": ..., "Z": ..., "type": ..., "code": ...}
std::string tableEntryJson(const CoordTbl& entry);
// {"settings": {"dist_unit": "M", ...}} with the fields of JobSettings.
std::string settingsJson(const JobSettings& settings);

}  // namespace linvale::cli
