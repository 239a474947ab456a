// Reads a file as line slots: lines of at most 253 characters without their
// line end (LF or CR LF). A longer line is handed out in pieces of 253
// characters, so that no byte of the input is lost.
#pragma once

#include <cstdio>
#include <memory>
#include <vector>

#include "model/library_state.h"

namespace linvale {

class LineReader {
  public:
    explicit LineReader(std::FILE* file, std::size_t bufferSize = std::size_t{1} << 20);

    // The next line into `slot`; false at the end of the file or on a read
    // error (see failed()). `ended` tells whether the line had a line end.
    bool next(LineSlot& slot, bool& ended);
    bool failed() const { return m_failed; }
    // Starts again from the beginning of the file.
    bool rewind();

  private:
    bool fill();

    std::FILE* m_file;
    std::vector<char> m_buffer;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
    bool m_failed = false;
};

}  // namespace linvale
