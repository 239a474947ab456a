/*
 * Holds a strict JSON reader and tests for the JSON writers of linvale-cli: appendJsonString,
 * appendJsonNumber, recordJson and settingsJson. Reader is a recursive-descent parser over one
 * string_view and one position that only moves forward. For each member it keeps the raw slice of
 * text the value occupied, so a nested object can be parsed again with parseJsonObject and a
 * string token decoded with decodeJsonString. The tests cover which bytes are escaped, a round
 * trip of all 256 byte values, %.17g numbers with null for non-finite values, and the key order of
 * records and settings.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json.h"

namespace linvale::cli::test {

// ---- A strict reader for the JSON Lines that linvale-cli prints ----------
//
// Also used by cli_test.cpp, which declares these two functions. It accepts
// only what the output rules allow: objects of strings, numbers, null and
// nested objects, with every byte outside printable ASCII escaped (a raw
// byte of 0x80 or more is a fault).

// The members of one object as (key, value as written): a string value keeps
// its quotes and escapes, a nested object its braces.
using JsonMembers = std::vector<std::pair<std::string, std::string>>;
// Returns nullopt unless the whole text is one object with only spaces around it.
std::optional<JsonMembers> parseJsonObject(std::string_view text);
// The text of a string value as written ("..."); nullopt for any other value.
std::optional<std::string> decodeJsonString(std::string_view token);

namespace {

// Only the space character counts as a blank, so a tab or newline between tokens makes parsing
// fail.
class Reader {
  public:
    explicit Reader(std::string_view text) : m_text(text) {}

    // "{}" is accepted. A trailing comma fails because a key string must follow each comma.
    // Duplicate keys are all kept, in text order.
    bool object(JsonMembers& out) {
        skipBlanks();
        if (!take('{')) {
            return false;
        }
        skipBlanks();
        if (take('}')) {
            return true;
        }
        do {
            skipBlanks();
            std::string key;
            if (!string(key)) {
                return false;
            }
            skipBlanks();
            if (!take(':')) {
                return false;
            }
            skipBlanks();
            const std::size_t start = m_pos;
            if (!value()) {
                return false;
            }
            // The value is stored as written. For example, `"k": "a\"b"` stores `"a\"b"` with its
            // quotes, and `"s": {"x": 1}` stores the braces and inner spaces.
            out.emplace_back(std::move(key), std::string(m_text.substr(start, m_pos - start)));
            skipBlanks();
        } while (take(','));
        return take('}');
    }

    // Appends the decoded bytes to `out`. It fails on a missing closing quote, a raw byte below
    // 0x20, a raw byte of 0x80 or more, or an unknown escape. A raw 0x7F is accepted.
    bool string(std::string& out) {
        if (!take('"')) {
            return false;
        }
        while (m_pos < m_text.size()) {
            const auto c = static_cast<unsigned char>(m_text[m_pos++]);
            if (c == '"') {
                return true;
            }
            if (c < 0x20 || c > 0x7F) {
                return false;
            }
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (m_pos >= m_text.size()) {
                return false;
            }
            const char e = m_text[m_pos++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    if (m_pos + 4 > m_text.size()) {
                        return false;
                    }
                    const std::string hex(m_text.substr(m_pos, 4));
                    char* end = nullptr;
                    const long code = std::strtol(hex.c_str(), &end, 16);
                    // One byte per code point: nothing above U+00FF is written.
                    if (end != hex.c_str() + 4 || code > 0xFF) {
                        return false;
                    }
                    out += static_cast<char>(code);
                    m_pos += 4;
                    break;
                }
                default:
                    return false;
            }
        }
        // The text ended inside the string.
        return false;
    }

    // Trailing spaces are allowed; any other leftover character means the text was not a single
    // value.
    bool atEnd() {
        skipBlanks();
        return m_pos == m_text.size();
    }

  private:
    // Everything that is not a string, an object or "null" is tried as a number. Text such as
    // "true" therefore fails in number().
    bool value() {
        if (peek() == '"') {
            std::string ignored;
            return string(ignored);
        }
        if (peek() == '{') {
            JsonMembers ignored;
            return object(ignored);
        }
        if (m_text.substr(m_pos, 4) == "null") {
            m_pos += 4;
            return true;
        }
        return number();
    }

    // The JSON number grammar.
    bool number() {
        take('-');
        if (!take('0') && !digits()) {
            return false;
        }
        if (take('.') && !digits()) {
            return false;
        }
        if (take('e') || take('E')) {
            if (!take('+')) {
                take('-');
            }
            if (!digits()) {
                return false;
            }
        }
        return true;
    }

    bool digits() {
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9') {
            ++m_pos;
        }
        return m_pos > start;
    }

    // At the end of the text this returns '\0', which matches no token start, so value() goes on
    // to number() and fails.
    char peek() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }
    bool take(char c) {
        if (m_pos >= m_text.size() || m_text[m_pos] != c) {
            return false;
        }
        ++m_pos;
        return true;
    }
    void skipBlanks() {
        while (m_pos < m_text.size() && m_text[m_pos] == ' ') {
            ++m_pos;
        }
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

}  // namespace

std::optional<JsonMembers> parseJsonObject(std::string_view text) {
    Reader reader(text);
    JsonMembers members;
    if (!reader.object(members) || !reader.atEnd()) {
        return std::nullopt;
    }
    return members;
}

std::optional<std::string> decodeJsonString(std::string_view token) {
    Reader reader(token);
    std::string text;
    if (!reader.string(text) || !reader.atEnd()) {
        return std::nullopt;
    }
    return text;
}

namespace {

// This wraps appendJsonString so each case gets a fresh string, quotes included.
std::string jsonString(std::string_view text) {
    std::string out;
    appendJsonString(out, text);
    return out;
}

std::string jsonNumber(double value) {
    std::string out;
    appendJsonNumber(out, value);
    return out;
}

std::vector<std::string> keysOf(const JsonMembers& members) {
    std::vector<std::string> keys;
    for (const auto& member : members) {
        keys.push_back(member.first);
    }
    return keys;
}

// Returns the first member with that key. A missing key records a test failure and yields an empty
// string, so the following checks fail rather than crash.
std::string valueOf(const JsonMembers& members, std::string_view key) {
    for (const auto& [name, value] : members) {
        if (name == key) {
            return value;
        }
    }
    ADD_FAILURE() << "no key " << key;
    return {};
}

// The adjacent literals split "\x1f" from "b" because "\x1fb" would be read as one hex escape. The
// "sv" suffix keeps the NUL byte as a one-byte view instead of an empty C string. Lower-case hex
// is expected, and 0x7F, '/' and apostrophes pass unescaped.
TEST(JsonString, EscapesOnlyWhatTheRulesName) {
    using namespace std::string_view_literals;
    struct Case {
        std::string_view text;
        std::string_view json;
    };
    const Case cases[] = {
        {"say \"hi\"", R"("say \"hi\"")"},
        {R"(C:\job)", R"("C:\\job")"},
        {"\x01", R"("\u0001")"},
        {"a\x1f"
         "b",
         R"("a\u001fb")"},
        {"\0"sv, R"("\u0000")"},
        {"20\xB0"
         "C",
         R"("20\u00b0C")"},
        {"\x80\xFF", R"("\u0080\u00ff")"},
        {"\x7F", "\"\x7F\""},
        {"TREE 1/2, oak's {x}: ok", R"("TREE 1/2, oak's {x}: ok")"},
        {"", R"("")"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(jsonString(c.text), c.json);
    }

    std::string appended = "prefix:";
    appendJsonString(appended, "x");
    EXPECT_EQ(appended, "prefix:\"x\"");
}

// Every output byte must lie in 0x20..0x7F, and decoding must return all 256 bytes in order.
TEST(JsonString, EveryByteIsWrittenAsAsciiAndReadsBack) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    const std::string json = jsonString(all);
    for (const char c : json) {
        const auto byte = static_cast<unsigned char>(c);
        ASSERT_TRUE(byte >= 0x20 && byte <= 0x7F) << "raw byte " << int(byte);
    }
    EXPECT_EQ(decodeJsonString(json), all);
}

// LV_NO_VALUE is written as the number -999999. NaN and both infinities become null, and 0.1 shows
// its 17 significant digits.
TEST(JsonNumber, FixedTexts) {
    struct Case {
        double value;
        std::string_view json;
    };
    const Case cases[] = {
        {LV_NO_VALUE, "-999999"},
        {0.1, "0.10000000000000001"},
        {0.0, "0"},
        {1.5, "1.5"},
        {100.0, "100"},
        {1e21, "1e+21"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(jsonNumber(c.value), c.json) << c.value;
    }
}

// Each value must match snprintf "%.17g" exactly and read back to identical bits. The values
// include -0.0, the subnormal 1e-310, and an integer above 2^53 that is rounded on assignment.
TEST(JsonNumber, IsPrintf17gAndReadsBackToTheSameBits) {
    const double values[] = {
        1.0 / 3.0, -0.0,     304.80060960121918, 90.30150,           1e-310, DBL_MIN,
        DBL_MAX,   -DBL_MAX, 9007199254740993.0, 123456.78901234567, -1e-5};
    for (const double v : values) {
        const std::string json = jsonNumber(v);
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.17g", v);
        EXPECT_EQ(json, expected);
        const double back = std::strtod(json.c_str(), nullptr);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(v)) << json;
    }
}

// The zeroed record has PtNum filled to its full size with no terminator, so the writer must stop
// at the field size. The rfind at 0 checks that the JSON begins with SC as a bare number followed
// by the PtNum string.
TEST(RecordJson, TwentyFieldsInRecordOrderWithTheirValues) {
    SurveyRecord r;
    std::memset(&r, 0, sizeof r);
    r.SC = LV_SC_CP;
    std::memset(r.PtNum, 'P', sizeof r.PtNum);  // a full field without terminator
    std::strcpy(r.PtNumId, "A1");
    r.HA = 120.15300;
    r.VA = 91.021;
    r.SD = 75.215;
    r.Northing = LV_NO_VALUE;
    r.Easting = 0.1;
    r.Elev = -12.5;
    r.HI = 1.54;
    r.HT = 1.8;
    std::strcpy(r.BSN, "2");
    std::strcpy(r.BSNID, "B\\7");
    r.Razim = 359.59599;
    r.TrueAz = 1.0 / 3.0;
    std::strcpy(r.Code, "CONTROL");
    std::strcpy(r.Notes, "mark \"N\" at 20\xB0");
    r.Status = LV_STATUS_DELETED;
    std::strcpy(r.Time, "10:16:40");

    const std::string json = recordJson(r);
    EXPECT_EQ(json.rfind("{\"SC\": 3, \"PtNum\": \"PPPP", 0), 0u) << json;
    const auto members = parseJsonObject(json);
    ASSERT_TRUE(members.has_value()) << json;
    EXPECT_EQ(keysOf(*members),
              (std::vector<std::string>{"SC",     "PtNum", "PtNumId",  "OrigPtNum", "HA",
                                        "VA",     "SD",    "Northing", "Easting",   "Elev",
                                        "HI",     "HT",    "BSN",      "BSNID",     "Razim",
                                        "TrueAz", "Code",  "Notes",    "Status",    "Time"}));

    // Yields nullopt when the member is not a string, so a number written where text belongs fails
    // the comparison.
    auto text = [&](const char* key) { return decodeJsonString(valueOf(*members, key)); };
    EXPECT_EQ(valueOf(*members, "SC"), "3");
    EXPECT_EQ(valueOf(*members, "Status"), "2");
    EXPECT_EQ(text("PtNum"), std::string(sizeof r.PtNum, 'P'));
    EXPECT_EQ(text("PtNumId"), "A1");
    EXPECT_EQ(text("OrigPtNum"), "");
    EXPECT_EQ(text("BSN"), "2");
    EXPECT_EQ(text("BSNID"), "B\\7");
    EXPECT_EQ(text("Code"), "CONTROL");
    EXPECT_EQ(text("Notes"), "mark \"N\" at 20\xB0");
    EXPECT_EQ(text("Time"), "10:16:40");
    // LV_NO_VALUE is written as the number -999999, not as null.
    EXPECT_EQ(valueOf(*members, "Northing"), "-999999");
    const std::pair<const char*, double> numbers[] = {
        {"HA", r.HA}, {"VA", r.VA}, {"SD", r.SD},       {"Easting", r.Easting}, {"Elev", r.Elev},
        {"HI", r.HI}, {"HT", r.HT}, {"Razim", r.Razim}, {"TrueAz", r.TrueAz}};
    // strtod must consume the whole token and equal the stored double. A quoted value would stop
    // at the first character and fail both checks.
    for (const auto& [key, value] : numbers) {
        const std::string token = valueOf(*members, key);
        char* end = nullptr;
        EXPECT_EQ(std::strtod(token.c_str(), &end), value) << key;
        EXPECT_EQ(*end, '\0') << key << " is not a bare number: " << token;
    }
}

// The settings are wrapped in a single "settings" member. Its 15 keys come in fixed order, even
// for zeroed fields; units are one-letter strings and the other fields are numbers.
TEST(SettingsJson, UnitsAsLettersAndTheOtherFieldsAsNumbers) {
    JobSettings s;
    std::memset(&s, 0, sizeof s);
    s.dist_unit = 'F';
    s.angle_unit = 'G';
    s.zero_va = 2;
    s.scale_adjust = 1;
    s.scale_factor = 0.9996;
    s.cr_coefficient = 0.132;
    s.zero_azimuth = 1;

    const auto outer = parseJsonObject(settingsJson(s));
    ASSERT_TRUE(outer.has_value());
    ASSERT_EQ(keysOf(*outer), std::vector<std::string>{"settings"});
    const auto inner = parseJsonObject(valueOf(*outer, "settings"));
    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ(keysOf(*inner), (std::vector<std::string>{
                                  "dist_unit", "angle_unit", "temperature", "temperature_unit",
                                  "pressure", "pressure_unit", "zero_va", "scale_adjust",
                                  "scale_factor", "cr_adjust", "cr_coefficient", "sea_level_adjust",
                                  "coord_order", "ha_raw_data", "zero_azimuth"}));
    EXPECT_EQ(valueOf(*inner, "dist_unit"), "\"F\"");
    EXPECT_EQ(valueOf(*inner, "angle_unit"), "\"G\"");
    EXPECT_EQ(valueOf(*inner, "zero_va"), "2");
    EXPECT_EQ(valueOf(*inner, "zero_azimuth"), "1");
    EXPECT_EQ(std::strtod(valueOf(*inner, "scale_factor").c_str(), nullptr), 0.9996);
}

}  // namespace
}  // namespace linvale::cli::test
