#include "format/line_reader.h"

#include <cstring>

#include "linvale/linvale.h"

namespace linvale {

LineReader::LineReader(std::FILE* file, std::size_t bufferSize)
    : m_file(file), m_buffer(bufferSize < 1024 ? 1024 : bufferSize) {}

bool LineReader::fill() {
    if (m_begin > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    while (!m_eof && m_end < m_buffer.size()) {
        const std::size_t got =
            std::fread(m_buffer.data() + m_end, 1, m_buffer.size() - m_end, m_file);
        m_end += got;
        if (got == 0) {
            if (std::ferror(m_file)) {
                m_failed = true;
                return false;
            }
            m_eof = true;
        }
    }
    return true;
}

namespace {

// A line, its CR and its LF: at most 255 bytes must be at hand.
constexpr std::size_t kWindow = LV_MAX_LINE + 2;

}  // namespace

std::size_t splitLine(const char* text, std::size_t available, std::size_t& length, bool& ended) {
    const std::size_t window = available < kWindow ? available : kWindow;
    if (const auto* lf = static_cast<const char*>(std::memchr(text, '\n', window)); lf != nullptr) {
        length = static_cast<std::size_t>(lf - text);
        const std::size_t consumed = length + 1;
        if (length > 0 && text[length - 1] == '\r') {
            --length;
        }
        if (length <= LV_MAX_LINE) {
            ended = true;
            return consumed;
        }
    }
    // No line end within reach: a line longer than a slot, or the last line
    // of a file without a final line end.
    length = available < LV_MAX_LINE ? available : LV_MAX_LINE;
    ended = false;
    return length;
}

std::size_t splitLines(const char* text, std::size_t size, bool last, std::vector<LinePiece>& out) {
    std::size_t at = 0;
    while (at < size) {
        const std::size_t available = size - at;
        // Where the file goes on, a short rest without a line end may be
        // the start of a longer line.
        if (!last && available < kWindow && std::memchr(text + at, '\n', available) == nullptr) {
            break;
        }
        std::size_t length = 0;
        bool ended = false;
        const std::size_t taken = splitLine(text + at, available, length, ended);
        out.push_back({text + at, static_cast<std::uint32_t>(length), ended});
        at += taken;
    }
    return at;
}

bool LineReader::next(LineSlot& slot, bool& ended) {
    if (m_end - m_begin < kWindow && !m_eof) {
        if (!fill()) {
            return false;
        }
    }
    const std::size_t available = m_end - m_begin;
    if (available == 0) {
        return false;
    }
    std::size_t length = 0;
    const char* start = m_buffer.data() + m_begin;
    m_begin += splitLine(start, available, length, ended);
    std::memcpy(slot.text, start, length);
    slot.text[length] = '\0';
    return true;
}

bool LineReader::rewind() {
    std::clearerr(m_file);
    if (std::fseek(m_file, 0, SEEK_SET) != 0) {
        m_failed = true;
        return false;
    }
    m_begin = m_end = 0;
    m_eof = false;
    m_failed = false;
    return true;
}

}  // namespace linvale
