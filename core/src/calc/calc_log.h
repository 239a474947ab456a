// The calculation log "reproc.txt": every calculation and every duplicate
// decision, one numbered entry each. Each calculation starts a new file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace linvale {

enum class LogAction {
    Failed = 0,  // attempted coordinate calculation, but failed
    Replace = 1,
    Rename = 2,
    Keep = 3,
    ReplaceAll = 4,
    KeepAll = 5,
    RaptorRule = 6,
    Calculation = 7  // attempted coordinate calculation on data file
};

class CalculationLog {
  public:
    // Appends one entry; 0, or -12 when the file cannot be opened (the entry
    // number advances all the same). `pointName` is shown for the duplicate
    // actions 1 to 6.
    int write(LogAction action, std::string_view pointName, std::string_view results);
    // The next calculation starts at entry 1 with a new file.
    void reset() { m_entry = 1; }

    // The log file: the path LinvaleDll_SetCalcLogPath set, or "reproc.txt"
    // in the folder of the library's "Dir"/"App" setting, or in the
    // temporary folder when that is empty.
    std::filesystem::path path() const;

  private:
    int m_entry = 1;
    std::filesystem::path m_file;
};

}  // namespace linvale
