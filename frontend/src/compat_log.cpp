/*
 * Builds the text of a point-name compatibility report for an export and saves it.
 * compatibilityLogLines reads an array of flag words. Each word holds a record index in its low 28
 * bits and name-problem flags above them. For each word it fetches that record and adds a block
 * with the point or backsight name and one line per flagged problem, between a timestamped header
 * and a closing trailer. writeCompatibilityLog writes any such list of lines with CRLF endings
 * through an AtomicFile, and returns false when opening or committing fails.
 */
#include "linvale/frontend/compat_log.h"

#include <cstring>
#include <iomanip>
#include <locale>
#include <sstream>

#include "linvale/linvale.h"
#include "linvale/platform/atomic_file.h"
#include "linvale/platform/text.h"

namespace linvale::frontend {

std::vector<std::string> compatibilityLogLines(int job, std::string_view target,
                                               const std::uint32_t* words, int count, int maxLength,
                                               const std::tm& time) {
    using platform::strprintf;
    std::ostringstream stamp;
    stamp.imbue(std::locale::classic());  // English day and month names
    // The pattern gives 24-hour time, then the full weekday name, the month name, the day and the
    // year.
    stamp << std::put_time(&time, "%H:%M %A, %B %d, %Y");

    std::vector<std::string> lines;
    lines.push_back("Upload/Export PointName Compatibility Log  -  " + stamp.str());
    lines.push_back("Instrument/Format Type: " + std::string(target));
    // A null words array ends the loop at once, so the result is just the header and the trailer
    // whatever count says.
    for (int i = 0; i < count && words != nullptr; ++i) {
        const std::uint32_t word = words[i];
        // The index is the low 28 bits and is shown one-based: a word whose low bits are 5 prints
        // as "Rec#   6".
        const int index = static_cast<int>(word & 0x0FFFFFFFu);
        SurveyRecord record;
        // Zeroing first means both name fields start out zero-terminated before the fetch fills
        // the record.
        std::memset(&record, 0, sizeof record);
        GetDataFromCont(job, index, &record);
        const bool backsight = (word & LV_NAME_BACKSIGHT) != 0;
        const char* field = backsight ? record.BSN : record.PtNum;
        // The length is bounded by sizeof PtNum for either field, so a name with no zero byte
        // stops at that size.
        const std::string name(field, ::strnlen(field, sizeof record.PtNum));
        // An empty line separates each record's block from the one before.
        lines.emplace_back();
        lines.push_back(strprintf(
            backsight ? "Rec#%4d: Backsight PtName: [%16s]" : "Rec#%4d: PointName: [%16s]",
            index + 1, name.c_str()));
        // A non-numeric name gets only this line, and its too-long or out-of-range flags are not
        // reported.
        if ((word & LV_NAME_NOT_NUMERIC) != 0) {
            lines.push_back("     Alphanumeric Not Allowed (Must be a positive integer)");
            continue;
        }
        if ((word & LV_NAME_TOO_LONG) != 0) {
            const std::size_t keep = maxLength > 0 ? static_cast<std::size_t>(maxLength) : 0;
            // The cut keeps the last characters of the name: "ABCDEFGHIJ" with maxLength 4 gives
            // "GHIJ". A maxLength of 0 or less keeps nothing and prints "[]".
            const std::string cut = name.size() > keep ? name.substr(name.size() - keep) : name;
            lines.push_back(
                strprintf("     Name length must be less than or equal to %d. Truncated to [%s]",
                          maxLength, cut.c_str()));
        }
        if ((word & LV_NAME_OUT_OF_RANGE) != 0) {
            lines.push_back(
                "     Point Number must be a positive 32bit  integer (0 < N < 4294967295).");
        }
    }
    lines.emplace_back();
    lines.emplace_back();
    lines.push_back("END - Upload/Export PointName Compatibility Log");
    return lines;
}

bool writeCompatibilityLog(const std::filesystem::path& path,
                           const std::vector<std::string>& lines) {
    platform::AtomicFile file;
    if (file.open(path) != platform::AtomicFile::Status::Ok) {
        return false;
    }
    for (const std::string& line : lines) {
        // Each line ends with CRLF. Results of the individual writes are not checked, so only the
        // open and commit statuses decide the return value.
        file.write(line);
        file.write("\r\n");
    }
    return file.commit() == platform::AtomicFile::Status::Ok;
}

}  // namespace linvale::frontend
