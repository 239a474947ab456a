// Reads a file as line slots: lines of at most 253 characters without their
// line end (LF or CR LF). A longer line is handed out in pieces of 253
// characters, so that no byte of the input is lost.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "model/library_state.h"

namespace linvale {

// The next line at `text`, where `available` bytes are at hand (the rest of
// the file, or at least LV_MAX_LINE + 2 bytes): its `length` without the line
// end, and whether it `ended` with one. Returns the bytes it takes up.
std::size_t splitLine(const char* text, std::size_t available, std::size_t& length, bool& ended);

// A line of a text held in memory, as LineReader hands it out.
struct LinePiece {
    const char* text;
    std::uint32_t length;
    bool ended;
};

// Splits text[0, size) into lines as LineReader hands them out from a file
// with these bytes; `last` when the file ends there. Where it goes on, the
// split stops before a rest that may belong to a longer line. Returns the
// bytes split.
std::size_t splitLines(const char* text, std::size_t size, bool last, std::vector<LinePiece>& out);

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
