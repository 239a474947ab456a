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

bool LineReader::next(LineSlot& slot, bool& ended) {
    // A line, its CR and its LF: at most 255 bytes must be at hand.
    constexpr std::size_t kWindow = LV_MAX_LINE + 2;
    if (m_end - m_begin < kWindow && !m_eof) {
        if (!fill()) {
            return false;
        }
    }
    const std::size_t available = m_end - m_begin;
    if (available == 0) {
        return false;
    }
    const char* start = m_buffer.data() + m_begin;
    const std::size_t window = available < kWindow ? available : kWindow;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', window));
    if (lf != nullptr) {
        std::size_t length = static_cast<std::size_t>(lf - start);
        const std::size_t consumed = length + 1;
        if (length > 0 && start[length - 1] == '\r') {
            --length;
        }
        if (length <= LV_MAX_LINE) {
            std::memcpy(slot.text, start, length);
            slot.text[length] = '\0';
            ended = true;
            m_begin += consumed;
            return true;
        }
    }
    // No line end within reach: a line longer than a slot, or the last line
    // of a file without a final line end.
    const std::size_t length = available < LV_MAX_LINE ? available : LV_MAX_LINE;
    std::memcpy(slot.text, start, length);
    slot.text[length] = '\0';
    ended = false;
    m_begin += length;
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
