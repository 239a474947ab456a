#include "raw_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

#include "job_table.h"
#include "linvale/platform/text.h"
#include "units.h"

namespace linvale::raw {

namespace {

constexpr std::array<std::string_view, 14> kCodes = {"CO", "ST", "SS", "CP", "SO", "RE", "CC",
                                                     "UP", "MP", "F1", "F2", "",   "MC", "UC"};

constexpr std::array<std::string_view, 17> kSettingKeywords = {
    "Dist Units",           "Angle Units",      "Zero azimuth",         "Zero VA",
    "Coord Order",          "HA Raw data",      "Sea Level Adjustment", "Scale Adjustment",
    "Scale Factor",         "C & R Adjustment", "C & R Coefficient",    "Coordinate Order",
    "Distance Units",       "Zero Azimuth",     "C&R correction",       "Sea level correction",
    "Projection correction"};

constexpr std::size_t kMaxNumberText = 17;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Walks the fields after the record code. A field is "missing" when the line
// has fewer commas than its position needs.
class FieldCursor {
  public:
    FieldCursor(std::string_view line, std::size_t start) : m_line(line), m_pos(start) {}

    // The next field up to its comma, or to the end of the line for the
    // field that runs to the end (`rest`).
    std::optional<std::string_view> next(bool rest = false) {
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
        std::string_view field = m_line.substr(m_pos, comma - m_pos);
        m_pos = comma + 1;
        return field;
    }

    // Whether a comma follows the current position.
    bool commaAhead() const {
        return m_present && m_line.find(',', m_pos) != std::string_view::npos;
    }

  private:
    std::string_view m_line;
    std::size_t m_pos;
    bool m_present = true;
};

// Reads the fields of one record type; the first fault makes the line
// unreadable.
class RecordReader {
  public:
    RecordReader(std::string_view line, std::size_t fieldsStart, const JobSettings& job,
                 const JobSettings& file)
        : m_cursor(line, fieldsStart), m_job(job), m_file(file) {}

    bool ok() const { return m_ok; }
    void fail() { m_ok = false; }
    FieldCursor& cursor() { return m_cursor; }

    template <std::size_t N>
    void text(char (&field)[N], std::size_t maxLength, bool required, bool rest = false) {
        if (!m_ok) {
            return;
        }
        const auto value = m_cursor.next(rest);
        if (!value) {
            m_ok = false;
            return;
        }
        storeText(*value, field, maxLength, required);
    }

    template <std::size_t N>
    void storeText(std::string_view value, char (&field)[N], std::size_t maxLength, bool required) {
        if (value.size() > maxLength || (required && value.empty()) || hasHighByte(value)) {
            m_ok = false;
            return;
        }
        platform::copyField(field, value);
    }

    // A number field; `out` takes the value reduced to five decimals, in the
    // file's units (conversion follows).
    bool number(double& out, bool required, bool rest = false) {
        if (!m_ok) {
            return false;
        }
        const auto value = m_cursor.next(rest);
        if (!value) {
            m_ok = false;
            return false;
        }
        return storeNumber(*value, out, required);
    }

    bool storeNumber(std::string_view value, double& out, bool required) {
        if (value.empty()) {
            if (required) {
                m_ok = false;
                return false;
            }
            out = 0.0;
            return true;
        }
        if (value.size() > kMaxNumberText || !parseNumber(value, out)) {
            m_ok = false;
            return false;
        }
        out = reduceToFiveDecimals(out);
        return true;
    }

    void distance(double& out, bool required, bool rest = false) {
        double value = 0.0;
        if (number(value, required, rest)) {
            convertDistanceInto(value, out);
        }
    }
    void angle(double& out, bool required, bool rest = false) {
        double value = 0.0;
        if (number(value, required, rest)) {
            convertAngleInto(value, out);
        }
    }

    void convertDistanceInto(double value, double& out) const {
        if (units::convertDistance(value, m_file.dist_unit, m_job.dist_unit)) {
            out = value;
        }
    }
    void convertAngleInto(double value, double& out) const {
        if (units::convertAngle(value, m_file.angle_unit, m_job.angle_unit)) {
            out = value;
        }
    }

  private:
    static bool hasHighByte(std::string_view text) {
        return std::any_of(text.begin(), text.end(),
                           [](char c) { return static_cast<unsigned char>(c) >= 128; });
    }

    // A decimal number and nothing else; leading white space allowed. Only
    // digits or a point may start it: no "inf", "nan" or hexadecimal forms.
    static bool parseNumber(std::string_view text, double& out) {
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
        const char* last = text.data() + text.size();
        const auto res = std::from_chars(text.data() + i, last, out, std::chars_format::general);
        return res.ec == std::errc() && res.ptr == last && std::isfinite(out);
    }

    FieldCursor m_cursor;
    const JobSettings& m_job;
    const JobSettings& m_file;
    bool m_ok = true;
};

void readStation(RecordReader& r, SurveyRecord& rec, std::string_view line, const JobSettings& job,
                 const JobSettings& file) {
    const auto commas = std::count(line.begin(), line.end(), ',');
    if (commas < 6) {
        r.fail();
        return;
    }
    // Azimuths and circle readings read from a file measured from the other
    // zero azimuth are turned by a half circle once in the job's unit.
    const bool turn = file.zero_azimuth != job.zero_azimuth;
    auto readAngle = [&](bool rest) {
        double value = LV_NO_VALUE;
        r.angle(value, true, rest);
        return turn && r.ok() ? units::halfTurn(value, job.angle_unit) : value;
    };
    r.text(rec.PtNum, 16, true);
    r.text(rec.PtNumId, 12, false);
    r.text(rec.BSN, 16, false);
    r.text(rec.BSNID, 15, false);
    r.distance(rec.HI, false);
    const double azimuth = readAngle(commas == 6);
    rec.TrueAz = azimuth;
    rec.Razim = job.ha_raw_data == 0 ? azimuth : 0.0;
    if (commas == 7) {
        rec.Razim = readAngle(true);
    }
}

// The time stamp and code at the end of an SO line: the time runs to the end
// of the line when no further comma follows it, otherwise the code follows.
void readStakeoutTail(RecordReader& r, SurveyRecord& rec) {
    if (!r.ok()) {
        return;
    }
    if (!r.cursor().commaAhead()) {
        r.text(rec.Time, 8, false, true);
        return;
    }
    r.text(rec.Time, 8, false);
    r.text(rec.Code, 33, false, true);
}

void readMeasurement(RecordReader& r, SurveyRecord& rec, int sc) {
    r.text(rec.PtNum, 16, sc != LV_SC_F1 && sc != LV_SC_F2);
    if (sc == LV_SC_CP) {
        r.text(rec.PtNumId, 12, false);
    } else if (sc == LV_SC_SO) {
        r.text(rec.OrigPtNum, 16, false);
    }
    r.distance(rec.HT, false);
    r.distance(rec.SD, sc == LV_SC_SO);
    r.angle(rec.HA, true);
    r.angle(rec.VA, true);
    switch (sc) {
        case LV_SC_F1:
        case LV_SC_F2:
            r.text(rec.Time, 8, false, true);
            break;
        case LV_SC_SO:
            readStakeoutTail(r, rec);
            break;
        default:
            r.text(rec.Time, 8, false);
            r.text(rec.Code, 33, false, true);
            break;
    }
}

void readCoordinates(RecordReader& r, SurveyRecord& rec, const JobSettings& file) {
    r.text(rec.PtNum, 16, true);
    r.text(rec.PtNumId, 12, false);
    double* first = file.coord_order == 1 ? &rec.Easting : &rec.Northing;
    double* second = file.coord_order == 1 ? &rec.Northing : &rec.Easting;
    r.distance(*first, true);
    r.distance(*second, true);
    r.distance(rec.Elev, false);
    r.text(rec.Code, 33, false, true);
}

SurveyRecord invalidRecord(std::string_view text, int status) {
    SurveyRecord record = freshRecord(LV_SC_INVALID);
    record.Status = status;
    platform::copyField(record.Notes, text);
    return record;
}

// A line in the form the writer gives an invalid record, read when it is
// unreadable anyway: it is the invalid record it was written from, so a job
// saved and opened again keeps the same records.
bool readWrittenInvalid(std::string_view line, SurveyRecord& out) {
    const bool deleted = !line.empty() && line.front() == '*';
    std::string_view body = deleted ? line.substr(1) : line;
    if (body.substr(0, 3) != "CO," || body.substr(3, kInvalidPrefix.size()) != kInvalidPrefix) {
        return false;
    }
    out = invalidRecord(body.substr(3 + kInvalidPrefix.size()),
                        deleted ? LV_STATUS_DELETED : LV_STATUS_INVALID);
    return true;
}

}  // namespace

int recordTypeOf(std::string_view code) {
    if (code.empty()) {
        return -1;
    }
    for (std::size_t sc = 0; sc < kCodes.size(); ++sc) {
        if (kCodes[sc] == code) {
            return static_cast<int>(sc);
        }
    }
    return -1;
}

std::string_view codeOf(int sc) {
    return sc >= 0 && sc < static_cast<int>(kCodes.size()) ? kCodes[sc] : std::string_view();
}

bool mentionsSetting(std::string_view text) {
    return std::any_of(kSettingKeywords.begin(), kSettingKeywords.end(),
                       [&](std::string_view k) { return text.find(k) != std::string_view::npos; });
}

double reduceToFiveDecimals(double value) {
    char text[400];
    const auto res = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 5);
    double reduced = value;
    std::from_chars(text, res.ptr, reduced);
    return reduced;
}

bool parseLine(std::string_view line, const JobSettings& job, const JobSettings& file,
               SurveyRecord& out) {
    // Trailing white space goes; the first character always stays.
    std::size_t length = line.size();
    while (length > 1 && isBlank(line[length - 1])) {
        --length;
    }
    line = line.substr(0, length);

    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos || comma > 3) {
        out = invalidRecord(line, LV_STATUS_INVALID);
        return true;
    }
    const std::string_view field0 = line.substr(0, comma);
    const bool deleted = field0.find('*') != std::string_view::npos;
    const std::string_view code = deleted ? field0.substr(1) : field0.substr(0, 2);
    const int sc = recordTypeOf(code);

    const std::string_view text = line.substr(comma + 1);
    if (sc == LV_SC_CO && mentionsSetting(text) &&
        text.substr(0, kInvalidPrefix.size()) != kInvalidPrefix) {
        return false;
    }

    SurveyRecord rec = freshRecord(sc);
    RecordReader reader(line, comma + 1, job, file);
    switch (sc) {
        case LV_SC_CO:
            reader.text(rec.Notes, 127, true, true);
            break;
        case LV_SC_ST:
            readStation(reader, rec, line, job, file);
            break;
        case LV_SC_SS:
        case LV_SC_CP:
        case LV_SC_SO:
        case LV_SC_F1:
        case LV_SC_F2:
            readMeasurement(reader, rec, sc);
            break;
        case LV_SC_RE:
        case LV_SC_CC:
        case LV_SC_UP:
        case LV_SC_MP:
        case LV_SC_MC:
        case LV_SC_UC:
            readCoordinates(reader, rec, file);
            break;
        default:
            reader.fail();
            break;
    }

    if (!reader.ok()) {
        if (!readWrittenInvalid(line, out)) {
            out = invalidRecord(line, LV_STATUS_INVALID);
        }
        return true;
    }
    // A file measured from the other zero azimuth: horizontal angles of
    // measurements read as azimuths are turned by a half circle. Vertical
    // angles keep their zero.
    if ((sc == LV_SC_SS || sc == LV_SC_CP || sc == LV_SC_SO) &&
        file.zero_azimuth != job.zero_azimuth && job.ha_raw_data == 0) {
        rec.HA = units::halfTurn(rec.HA, job.angle_unit);
    }
    rec.Status = deleted ? LV_STATUS_DELETED : LV_STATUS_ACTIVE;
    out = rec;
    return true;
}

}  // namespace linvale::raw
