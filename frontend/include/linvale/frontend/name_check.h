// The point-name compatibility check that comes before every export and
// upload: the target's criteria go to the core library, the job's names are
// checked against them, and the names the target cannot take as they are
// go to the compatibility log ("compchk.txt"), which the program shows in
// its "Data Format Compatibility Warning" and linvale-cli points to.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace linvale::frontend {

struct NameCheckReport {
    // The record index of every offending name, in the log's order (a
    // station setup may be listed twice: point and backsight name). The
    // program marks these records in its record list.
    std::vector<int> records;
    // The log's lines, as the warning dialog lists them; empty when every
    // name will do.
    std::vector<std::string> lines;
    std::filesystem::path logPath;  // where the log was (to be) written
    // False when names offend but the log could not be written: the program
    // then shows kCompatibilityLogError, and still the lines.
    bool logWritten = false;

    bool empty() const { return records.empty(); }
};

// Sets the criteria (SetPointNameCheckCriteria: names must be numbers when
// `numericOnly` is not 0, at most `maxLength` characters), checks the names
// of the selected records of job slot `job` (`selection`: one flag per
// record, or empty for every record) and, when names offend, writes the
// log to `logFolder`/compchk.txt (the folder is created when missing) for
// `target`, the format or instrument name the log names, with the local
// time (or $SOURCE_DATE_EPOCH).
NameCheckReport checkPointNames(int job, std::string_view target, int numericOnly, int maxLength,
                                std::span<const int> selection,
                                const std::filesystem::path& logFolder);

}  // namespace linvale::frontend
