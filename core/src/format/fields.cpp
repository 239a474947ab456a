#include "format/fields.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "format/units.h"
#include "model/job_table.h"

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

namespace {

constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Digits with at most one point ("12.345", "7", ".5", "5."), at least one
// digit, at most 15 of them: the integer of all digits and the power of
// ten are exact doubles, so their quotient is the double nearest to the
// text, the value the general conversion reads. False for any other text,
// which the general conversion then reads or refuses.
// `fiveDecimals` tells whether the value is already its own reduction to
// five decimals: so it is for at most five decimals and at most nine digits
// before the point, where the double is far closer to the text than half a
// unit of the fifth decimal.
bool plainDecimal(std::string_view digitsText, bool negative, double& out, bool& fiveDecimals) {
    std::uint64_t digits = 0;
    int count = 0;
    int decimals = 0;
    bool point = false;
    for (const char c : digitsText) {
        if (c >= '0' && c <= '9') {
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            ++count;
            decimals += point ? 1 : 0;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (count == 0 || count > 15) {
        return false;
    }
    const double magnitude = static_cast<double>(digits) / kExactPowersOfTen[decimals];
    out = negative ? -magnitude : magnitude;
    fiveDecimals = decimals <= 5 && count - decimals <= 9;
    return true;
}

bool readNumber(std::string_view text, double& out, bool& fiveDecimals) {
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
    if (plainDecimal(text.substr(first), text[i] == '-', out, fiveDecimals)) {
        return true;
    }
    fiveDecimals = false;
    const char* last = text.data() + text.size();
    double value = 0.0;
    const auto res = std::from_chars(text.data() + i, last, value, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != last || !std::isfinite(value)) {
        return false;
    }
    out = value;
    return true;
}

}  // namespace

bool parseNumber(std::string_view text, double& out) {
    bool fiveDecimals = false;
    return readNumber(text, out, fiveDecimals);
}

double reduceToFiveDecimals(double value) {
    return platform::roundToDecimals(value, 5);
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
    bool fiveDecimals = false;
    if (value.size() > maxLength || !readNumber(value, out, fiveDecimals)) {
        m_ok = false;
        return false;
    }
    if (!fiveDecimals) {
        out = reduceToFiveDecimals(out);
    }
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
