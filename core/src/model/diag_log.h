// The diagnostic log, written only while LinvaleDll_EnableLog switched it on.
#pragma once

namespace linvale {

// Appends "<local time> - <message>" to the log; the message carries its own
// line end. A log that cannot be opened is skipped silently.
void diagLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace linvale
