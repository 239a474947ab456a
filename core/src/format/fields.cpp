#include "format/fields.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "model/job_table.h"
#include "format/units.h"

namespace linvale::fields {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool hasHighByte(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 128; });
}

std::string_view trimTrailingBlanks(std::string_view line) {
    std::size_t length = line.size();
    while (length > 1 && isBlank(line[length - 1])) {
        --length;
    }
    return line.substr(0, length);
}

bool parseNumber(std::string_view text, double& out) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) {
        ++i;
    }
    const bool plus = i < text.size() && text[i] == '+';
    if (plus) {
        ++i;
    }
    std::size_t first = i;
    if (!plus && first < text.size() && text[first] == '-') {
        ++first;
    }
    if (first >= text.size() ||
        !(std::isdigit(static_cast<unsigned char>(text[first])) || text[first] == '.')) {
        return false;
    }
    // A number that is only the start of the text ("4X") leaves `out` as it
    // was: the caller's value must not change on a refusal.
    const char* last = text.data() + text.size();
    double value = 0.0;
    const auto res = std::from_chars(text.data() + i, last, value, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != last || !std::isfinite(value)) {
        return false;
    }
    out = value;
    return true;
}

double reduceToFiveDecimals(double value) {
    char text[400];
    const auto res = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 5);
    double reduced = value;
    std::from_chars(text, res.ptr, reduced);
    return reduced;
}

SurveyRecord invalidRecord(std::string_view text, int status) {
    SurveyRecord record = freshRecord(LV_SC_INVALID);
    record.Status = status;
    platform::copyField(record.Notes, text);
    return record;
}

std::optional<std::string_view> FieldCursor::next(bool rest) {
    if (!m_present) {
        return std::nullopt;
    }
    if (rest) {
        m_present = false;
        return m_line.substr(m_pos);
    }
    const std::size_t comma = m_line.find(',', m_pos);
    if (comma == std::string_view::npos) {
        m_present = false;
        return m_line.substr(m_pos);
    }
    std::string_view value = m_line.substr(m_pos, comma - m_pos);
    m_pos = comma + 1;
    return value;
}

std::optional<std::string_view> RecordReader::field(bool rest) {
    if (!m_ok) {
        return std::nullopt;
    }
    auto value = m_cursor.next(rest);
    if (!value) {
        m_ok = false;
    }
    return value;
}

bool RecordReader::checkText(std::string_view value, std::size_t maxLength, bool required) {
    if (value.size() > maxLength || (required && value.empty()) || hasHighByte(value)) {
        m_ok = false;
    }
    return m_ok;
}

bool RecordReader::number(double& out, bool required, bool rest, std::size_t maxLength) {
    const auto value = field(rest);
    return value && storeNumber(*value, out, required, maxLength);
}

bool RecordReader::storeNumber(std::string_view value, double& out, bool required,
                               std::size_t maxLength) {
    if (!m_ok) {
        return false;
    }
    if (value.empty()) {
        if (required) {
            m_ok = false;
            return false;
        }
        out = 0.0;
        return true;
    }
    if (value.size() > maxLength || !parseNumber(value, out)) {
        m_ok = false;
        return false;
    }
    out = reduceToFiveDecimals(out);
    return true;
}

void RecordReader::distance(double& out, bool required, bool rest, std::size_t maxLength) {
    double value = 0.0;
    if (number(value, required, rest, maxLength)) {
        convertDistanceInto(value, out);
    }
}

void RecordReader::angle(double& out, bool required, bool rest, std::size_t maxLength) {
    double value = 0.0;
    if (number(value, required, rest, maxLength)) {
        convertAngleInto(value, out);
    }
}

void RecordReader::convertDistanceInto(double value, double& out) const {
    if (units::convertDistance(value, m_from.dist_unit, m_to.dist_unit)) {
        out = value;
    }
}

void RecordReader::convertAngleInto(double value, double& out) const {
    if (units::convertAngle(value, m_from.angle_unit, m_to.angle_unit)) {
        out = value;
    }
}

}  // namespace linvale::fields
