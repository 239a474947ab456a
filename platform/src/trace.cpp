/*
 * Writes printf-style diagnostics when LINVALE_TRACE is set to anything but empty or "0": "1"
 * means standard error, any other value names a file that is opened for appending on each call.
 */
#include "linvale/platform/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace linvale::platform {

bool traceEnabled() {
    const char* target = std::getenv("LINVALE_TRACE");
    return target != nullptr && *target != '\0' && std::strcmp(target, "0") != 0;
}

void trace(const char* format, ...) {
    const char* target = std::getenv("LINVALE_TRACE");
    if (target == nullptr || *target == '\0' || std::strcmp(target, "0") == 0) {
        return;
    }
    // Serializes callers so that messages from different threads do not interleave in the stream
    // or file.
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    const bool toStderr = std::strcmp(target, "1") == 0;
    std::FILE* out = toStderr ? stderr : std::fopen(target, "a");
    if (out == nullptr) {
        return;
    }
    std::va_list args;
    va_start(args, format);
    std::vfprintf(out, format, args);
    va_end(args);
    if (!toStderr) {
        std::fclose(out);
    }
}

}  // namespace linvale::platform
