/*
 * Checks the point names of a job against a numeric-only rule and a length limit. It lists the
 * records that fail and writes them to a compatibility log in the given folder. The library's
 * result array is released by a unique_ptr on every return.
 */
#include "linvale/frontend/name_check.h"

#include <cstdint>
#include <memory>
#include <system_error>

#include "linvale/frontend/compat_log.h"
#include "linvale/linvale.h"
#include "linvale/platform/text.h"

namespace linvale::frontend {

NameCheckReport checkPointNames(int job, std::string_view target, int numericOnly, int maxLength,
                                std::span<const int> selection,
                                const std::filesystem::path& logFolder) {
    // The criteria are set before the check that uses them.
    SetPointNameCheckCriteria(numericOnly, maxLength);
    std::uint32_t* words = nullptr;
    const int count = CheckJobPointNameCompatibility(
        job, numericOnly, maxLength, selection.empty() ? nullptr : selection.data(), &words);
    const std::unique_ptr<std::uint32_t, void (*)(std::uint32_t*)> owned(words,
                                                                         &FreePointNameCheckResult);

    NameCheckReport report;
    report.logPath = logFolder / kCompatibilityLogName;
    // An empty result still carries the log path, but no log is written.
    if (count <= 0 || words == nullptr) {
        return report;
    }
    for (int i = 0; i < count; ++i) {
        // Only the low 28 bits of each word are taken as the record number.
        report.records.push_back(static_cast<int>(words[i] & 0x0FFFFFFFu));
    }
    report.lines =
        compatibilityLogLines(job, target, words, count, maxLength, platform::localFileTime());
    std::error_code ec;
    // Errors creating the folder are ignored here; a failed write shows in logWritten.
    std::filesystem::create_directories(logFolder, ec);
    report.logWritten = writeCompatibilityLog(report.logPath, report.lines);
    return report;
}

}  // namespace linvale::frontend
