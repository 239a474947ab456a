/*
 * Appends numbered, time-stamped entries, one per coordinate action, to a plain-text calculation
 * log. path picks the file, and write stores that choice in m_file on the entry numbered 1,
 * deleting any old log and adding a heading. Later entries append to that same file. Each entry is
 * built in memory, given CR LF line ends, then appended in binary mode.
 */
#include "calc/calc_log.h"

#include <cstdio>
#include <ctime>
#include <system_error>

#include "linvale/linvale.h"
#include "linvale/platform/paths.h"
#include "linvale/platform/text.h"
#include "model/library_state.h"
#include "model/registry_root.h"

namespace linvale {

namespace {

// Indexed by the numeric value of LogAction; entries 1 to 6 are the duplicate-point actions, and
// only they also print the point name.
constexpr const char* kActionLines[] = {
    "    Action: Attempted coordinate calculation, but failed.\n",
    "    Action: Discard old coordinates; replace with new ones.\n",
    "    Action: Keep old coordinates; store duplicate record with new point number.\n",
    "    Action: Keep old coordinates; discard new ones.\n",
    "    Action: Replace all old coordinates with new ones.\n",
    "    Action: Keep all old coordinates; discard all new ones.\n",
    "    Action: Apply RaptorA/B duplicate coordinate rule.\n",
    "    Action: Attempted coordinate calculation on data file.\n",
};

// Text-mode output: every line ends with CR LF.
std::string withCrLf(std::string_view text) {
    // For example "a\nb" becomes "a\r\nb"; the extra reserve leaves room for some of the added
    // CRs.
    std::string out;
    out.reserve(text.size() + 16);
    for (const char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

}  // namespace

// A path set in the library state wins; otherwise reproc.txt goes in the registry folder, or in
// the temp directory when that text is empty.
std::filesystem::path CalculationLog::path() const {
    if (const std::string& chosen = libraryState().calculationLogPath; !chosen.empty()) {
        return chosen;
    }
    const std::string folder = registryText("Dir", "App", "");
    return (folder.empty() ? platform::tempDirectory() : std::filesystem::path(folder)) /
           "reproc.txt";
}

int CalculationLog::write(LogAction action, std::string_view pointName, std::string_view results) {
    // The printed number is the counter's value before this call.
    const int entry = m_entry++;
    std::string text;
    if (entry == 1) {
        m_file = path();
        std::error_code ec;
        // The error-code overload keeps a missing old log from being a failure.
        std::filesystem::remove(m_file, ec);
        text += "                      Coordinate Calculation Log   \n\n\n";
    }
    const std::time_t now = platform::fileTimestamp();
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    ::asctime_r(&local, stamp);  // 24 characters and a line end
    text += platform::strprintf("Entry #%d:\n", entry);
    // The stamp already ends with a line end, so a blank line follows the date.
    text += platform::strprintf("    Date/Time: %s\n", stamp);
    const int index = static_cast<int>(action);
    if (index >= 1 && index <= 6) {
        text += "    Duplicate point name: ";
        text += pointName;
        text += '\n';
    }
    text += kActionLines[index];
    text += "    Results: ";
    text += results;
    text += "\n\n";

    // The file is reopened for each entry, and the CR LF pass gives the line ends.
    std::FILE* file = std::fopen(m_file.c_str(), "ab");
    if (file == nullptr) {
        return LV_ERR_LOG;
    }
    const std::string out = withCrLf(text);
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // A failed close counts as a failed write, since buffered data may not have reached the file.
    return (std::fclose(file) == 0 && written) ? 0 : LV_ERR_LOG;
}

}  // namespace linvale
