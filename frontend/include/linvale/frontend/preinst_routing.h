// Import Job and Export Job for the pre-installed sets of the VX-H/J/K/L
// instruments: a set becomes raw text ("LVJ~~TMP.TMP" in the program's
// folder) and then a job read as file type 15; a job's coordinate lines go
// into a new or existing set. The desktop program and linvale-cli both come
// here through runImport and runExport.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "linvale/linvale.h"

namespace linvale::frontend {

struct ImportOutcome;

// 126, 166, 128: what the program shows when a set cannot be imported.
inline constexpr std::string_view kIncompletePreInstalled =
    "Incomplete or invalid VXH Pre-Installed database file.";
inline constexpr std::string_view kIncompatiblePreInstalled =
    "Incompatible VXH Pre-Installed database file version.";
inline constexpr std::string_view kAlphanumericPreInstalled =
    "Import failed. This database file uses alphanumeric point names which are not currently "
    "supported by Linvale.";

// Reads the set named by `source` (any of its files or its base path) into
// job slot `job` and writes the job file `jobPath`. The set's units,
// vertical angle zero, corrections, coordinate order and zero azimuth
// replace those of `settings`. The raw text stays beside the job file as
// `jobPath` with the extension ".raw" when the import stored records;
// otherwise, and when `jobPath` is empty, it is removed. A failure leaves
// neither file: -13 with kIncompletePreInstalled, -7 with
// kIncompatiblePreInstalled, code 0 with kErrorOpeningFile otherwise.
ImportOutcome importPreInstalled(const std::filesystem::path& source,
                                 const std::filesystem::path& jobPath, int job,
                                 JobSettings& settings);

// The base of a set export: the export path with everything from the first
// "." of its file name removed (a folder's dot stays), made absolute.
std::filesystem::path preInstalledBase(const std::filesystem::path& path);

// Exports the selected coordinate lines of job slot `job` into the set of
// preInstalledBase(path). The wrapper's result: 1 written, 1000 written
// with the note on "Angles Right", otherwise a failure (-14, -15, -16, -17,
// -18, -7 with a message; other codes without one).
int exportPreInstalled(const std::filesystem::path& path, int job, const int* selection,
                       const JobSettings& settings);

// What the program shows for an export result: the note of 1000, the
// refusal texts of -14, -15, -16, -17, -18 and -7; empty for success and for
// failures without a message.
std::string preInstalledExportMessage(int result);

}  // namespace linvale::frontend
