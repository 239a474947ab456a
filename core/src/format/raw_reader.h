// Reading the raw data text format: one line becomes one survey record.
#pragma once

#include <string_view>

#include "linvale/records.h"

namespace linvale::raw {

inline constexpr std::string_view kInvalidPrefix = "Invalid Record: ";

// The record a line reads as, in the units of `job`, the line's values being
// in the units of `file`. Returns false for a settings line, which gives no
// record. An unreadable line gives an invalid record holding its text.
bool parseLine(std::string_view line, const JobSettings& job, const JobSettings& file,
               SurveyRecord& out);

// The record type code of a two-letter code, or -1.
int recordTypeOf(std::string_view code);
// The two-letter code of a record type, or "" for the invalid type.
std::string_view codeOf(int sc);

// True when a comment's text names one of the settings of the header.
bool mentionsSetting(std::string_view text);

}  // namespace linvale::raw
