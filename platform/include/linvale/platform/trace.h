// Debugger-style trace output: silent unless LINVALE_TRACE is "1" (standard
// error) or names a file to append to.
#pragma once

namespace linvale::platform {

bool traceEnabled();
void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace linvale::platform
