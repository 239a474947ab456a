// Field extraction shared by every line reader: comma fields, their maximum
// lengths, required fields, decimal numbers reduced to five decimals, and no
// bytes of 128 or more in text.
#pragma once

#include <optional>
#include <string_view>

#include "linvale/platform/text.h"
#include "linvale/records.h"

namespace linvale::fields {

inline constexpr std::size_t kMaxNumberText = 17;

bool isBlank(char c);
bool hasHighByte(std::string_view text);
// The line without trailing white space; its first character always stays.
std::string_view trimTrailingBlanks(std::string_view line);

// A decimal number and nothing else; leading white space allowed. Only
// digits or a point may start it: no "inf", "nan" or hexadecimal forms.
// `out` changes only when the text is such a number.
bool parseNumber(std::string_view text, double& out);
// Reduces a value to five decimals, as the value printed with five decimals
// and read back.
double reduceToFiveDecimals(double value);

// An unreadable line: SC 11, the given status, Notes the first 127
// characters of the text.
SurveyRecord invalidRecord(std::string_view text, int status = LV_STATUS_INVALID);

// Walks the comma fields of a line from a position. A field is "missing"
// when the line has fewer commas than its position needs.
class FieldCursor {
  public:
    FieldCursor(std::string_view line, std::size_t start) : m_line(line), m_pos(start) {}

    // The next field up to its comma, or to the end of the line for the
    // field that runs to the end (`rest`).
    std::optional<std::string_view> next(bool rest = false);
    // Whether the line goes on after the last field read (a comma ended it).
    bool present() const { return m_present; }
    // Whether a comma follows the current position.
    bool commaAhead() const {
        return m_present && m_line.find(',', m_pos) != std::string_view::npos;
    }

  private:
    std::string_view m_line;
    std::size_t m_pos;
    bool m_present = true;
};

// Reads the fields of one record; the first fault makes the line
// unreadable and every later read does nothing. Distances and angles are
// converted from the units of `from` to those of `to`; a pair of letters
// without conversion leaves the field as it was.
class RecordReader {
  public:
    RecordReader(std::string_view line, std::size_t fieldsStart, const JobSettings& to,
                 const JobSettings& from)
        : m_cursor(line, fieldsStart), m_to(to), m_from(from) {}

    bool ok() const { return m_ok; }
    void fail() { m_ok = false; }
    FieldCursor& cursor() { return m_cursor; }

    // The next field as it stands, or nothing (and a fault) when missing.
    std::optional<std::string_view> field(bool rest = false);
    // A field that is read and not kept: it must be there.
    void skip(bool rest = false) { field(rest); }

    template <std::size_t N>
    void text(char (&out)[N], std::size_t maxLength, bool required, bool rest = false) {
        if (const auto value = field(rest)) {
            storeText(*value, out, maxLength, required);
        }
    }
    template <std::size_t N>
    void storeText(std::string_view value, char (&out)[N], std::size_t maxLength, bool required) {
        if (!checkText(value, maxLength, required)) {
            return;
        }
        platform::copyField(out, value);
    }
    bool checkText(std::string_view value, std::size_t maxLength, bool required);

    // A number field (empty optional: 0.0), reduced to five decimals.
    bool number(double& out, bool required, bool rest = false,
                std::size_t maxLength = kMaxNumberText);
    bool storeNumber(std::string_view value, double& out, bool required,
                     std::size_t maxLength = kMaxNumberText);

    void distance(double& out, bool required, bool rest = false,
                  std::size_t maxLength = kMaxNumberText);
    void angle(double& out, bool required, bool rest = false,
               std::size_t maxLength = kMaxNumberText);
    void convertDistanceInto(double value, double& out) const;
    void convertAngleInto(double value, double& out) const;

  private:
    FieldCursor m_cursor;
    const JobSettings& m_to;
    const JobSettings& m_from;
    bool m_ok = true;
};

}  // namespace linvale::fields
