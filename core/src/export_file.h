// The output file of an export: written beside the target and renamed over
// it only when every write succeeded, with the exports' status codes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "linvale/platform/atomic_file.h"

namespace linvale {

class ExportFile {
  public:
    // 0, or -2 when the file cannot be created (a null or empty path too).
    int open(const char* path);

    // The text still to be written; append to it and call flushIfFull().
    std::string& text() { return m_text; }
    void flushIfFull() {
        if (m_text.size() >= kChunk) {
            flush();
        }
    }

    // Writes what is left and replaces the target: 0, -2 or -3. On failure
    // the target is left as it was.
    int commit();
    // Drops everything written; the target is left as it was.
    void abandon();

  private:
    static constexpr std::size_t kChunk = std::size_t{1} << 16;
    void flush();

    platform::AtomicFile m_file;
    std::string m_text;
};

// The zero-terminated text of a fixed record field.
template <std::size_t N>
std::string_view fieldText(const char (&field)[N]) {
    std::size_t n = 0;
    while (n < N && field[n] != '\0') {
        ++n;
    }
    return std::string_view(field, n);
}

// Whether selection flag `index` lets a record into an export.
inline bool selected(const int* selection, std::size_t index) {
    return selection == nullptr || selection[index] != 0;
}

}  // namespace linvale
