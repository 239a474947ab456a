#include "format/raw_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

#include "format/fields.h"
#include "format/units.h"
#include "linvale/platform/text.h"
#include "model/job_table.h"

namespace linvale::raw {

namespace {

using fields::invalidRecord;
using fields::RecordReader;

constexpr std::array<std::string_view, 14> kCodes = {"CO", "ST", "SS", "CP", "SO", "RE", "CC",
                                                     "UP", "MP", "F1", "F2", "",   "MC", "UC"};

constexpr std::array<std::string_view, 17> kSettingKeywords = {
    "Dist Units",           "Angle Units",      "Zero azimuth",         "Zero VA",
    "Coord Order",          "HA Raw data",      "Sea Level Adjustment", "Scale Adjustment",
    "Scale Factor",         "C & R Adjustment", "C & R Coefficient",    "Coordinate Order",
    "Distance Units",       "Zero Azimuth",     "C&R correction",       "Sea level correction",
    "Projection correction"};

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

bool parseLine(std::string_view line, const JobSettings& job, const JobSettings& file,
               SurveyRecord& out) {
    line = fields::trimTrailingBlanks(line);

    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos || comma > 3) {
        out = invalidRecord(line);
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

    // The record is read in place: an unreadable line replaces all of it.
    SurveyRecord& rec = out;
    rec = freshRecord(sc);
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
            out = invalidRecord(line);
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
    return true;
}

}  // namespace linvale::raw
