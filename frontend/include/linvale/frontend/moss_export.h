// The MOSS export of Export Job: the MOSS plug-in is found by its ProgID in
// the settings store (section "Plugins" of the program's settings, value
// name = ProgID, data = the plug-in library's absolute path; names compare
// without regard to case), loaded with dlopen, handed a temporary job file
// of the job's current records and selection, and unloaded again. The
// desktop program and linvale-cli both reach it through runExport.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "linvale/frontend/export_routing.h"

namespace linvale::frontend {

inline constexpr std::string_view kPluginsSection = "Plugins";
inline constexpr std::string_view kMossProgId = "gridferry.clsgridferry";
inline constexpr std::string_view kClsidFromProgIdFailed = "CLSIDFromProgID Failed";
inline constexpr std::string_view kCreateDispatchFailed = "CreateDispatch Failed";
inline constexpr std::string_view kMossInvalidSettings =
    "Warning. Invalid settings. See output MOSS file for detail.";

// The library registered for a ProgID in the program's settings; empty when
// none is.
std::string pluginLibrary(std::string_view progId);

// What the program says of the plug-in's status: empty for 0; -31
// kMossInvalidSettings; -3 "Error. Can't create output file \"<mossPath>\"";
// -2 "Error. Can't open input file \"<jobPath>\""; any other "MOSS export
// warning/error <status>".
std::string mossStatusMessage(int status, const std::filesystem::path& mossPath,
                              const std::filesystem::path& jobPath);

// The MOSS export of `request` (its path, job, records, selection, settings
// and jobPath): Done with kExportComplete when the plug-in reports 0;
// otherwise Failed with the message of the lookup
// (kClsidFromProgIdFailed), of the loading (kCreateDispatchFailed: a
// library that cannot be loaded or lacks the entry point) or of the status,
// and `code` the status (0 for the lookup and loading, which write nothing).
// A temporary job file that cannot be written fails with kErrorSavingFile
// and the writer's code. The temporary file is always removed.
ExportOutcome exportMoss(const ExportRequest& request, const int* selection);

}  // namespace linvale::frontend
