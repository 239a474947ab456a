// The point-name compatibility log ("compchk.txt"): what an export or upload
// found in the job's names, written by the desktop program and linvale-cli
// from the result words of CheckJobPointNameCompatibility.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace linvale::frontend {

inline constexpr std::string_view kCompatibilityLogName = "compchk.txt";
inline constexpr std::string_view kCompatibilityLogError =
    "Error. Can't open point name  log file.";

// The log's lines (also shown one by one in the program's list box) for the
// result words of job `job`, checked for `target` with `maxLength`, at `time`.
std::vector<std::string> compatibilityLogLines(int job, std::string_view target,
                                               const std::uint32_t* words, int count, int maxLength,
                                               const std::tm& time);

// Writes the lines with CR LF line ends; false when the file cannot be
// written (the old file then stays as it was).
bool writeCompatibilityLog(const std::filesystem::path& path,
                           const std::vector<std::string>& lines);

}  // namespace linvale::frontend
