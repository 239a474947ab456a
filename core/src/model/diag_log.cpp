/*
 * Formats a printf-style message and appends it, after the local time, to the diagnostic log file.
 * It does nothing while logging is switched off in the library state.
 */
#include "model/diag_log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "model/library_state.h"
#include "linvale/platform/paths.h"
#include "linvale/platform/text.h"

namespace linvale {

void diagLog(const char* format, ...) {
    if (libraryState().logEnabled == 0) {
        return;
    }
    // vsnprintf cuts a longer message to 1027 characters plus its terminator, so a long message is
    // shortened rather than overflowing.
    char message[1028];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);

    const std::time_t now = platform::fileTimestamp();
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    ::asctime_r(&local, stamp);  // "Wed Jun 30 21:49:08 1993\n"
    // asctime_r writes 24 characters and a newline; ending the text at 24 drops the newline, so
    // the stamp and the message share one line.
    stamp[24] = '\0';

    const std::filesystem::path path = platform::diagnosticLogPath();
    std::error_code ec;
    // The folder is created first; its error is ignored, and an open that still fails ends the
    // call below.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::FILE* log = std::fopen(path.c_str(), "ab");
    if (log == nullptr) {
        return;
    }
    std::fprintf(log, "%s - %s", stamp, message);
    std::fclose(log);
}

}  // namespace linvale
