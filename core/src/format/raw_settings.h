// The settings header of raw data files: which units and conventions a
// file was written in.
#pragma once

#include <optional>
#include <string_view>

#include "model/library_state.h"
#include "linvale/records.h"

namespace linvale::raw {

// The value of a settings keyword among the first `n` lines: the text two
// characters after the first ':' of the first line holding the keyword. The
// search stops at the first line without "CO" in it; a keyword line without
// ':' leaves the setting unstated.
std::optional<std::string_view> findSetting(const LineSlot* lines, int n, std::string_view keyword);

// Fills `fileSettings` from the settings lines among the first `n` lines;
// what the file does not state is taken from `jobSettings`. With file type 4
// (a job file) every stated setting is also copied into `jobSettings`.
void GetQuarnRawSettings(const LineSlot* lines, JobSettings* fileSettings, JobSettings* jobSettings,
                         int n, int fileType);

}  // namespace linvale::raw
