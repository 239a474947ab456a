/*
 * Turns a set into the lines of a comma-separated text report, handed one by one to a caller's
 * sink. writeRawLines opens the set and emits comment lines for the header texts and the job
 * settings; a Writer then walks the main chain from the header record and emits each record's
 * lines by its type, converting units through distance, angleText and verticalAngle. A sink
 * refusal stops the run with 1, and a failed read, link or ring walk stops it with kReadFailed; 0
 * means the whole chain was written. Angles are stored in radians, and dates and times as
 * bit-packed words.
 */
#include "raw_text.h"

#include <cmath>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

#include "database.h"
#include "linvale/platform/text.h"

namespace raptordb {

namespace {

using linvale::platform::strprintf;

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

const char* monthName(int month) {
    return month >= 1 && month <= 12 ? kMonths[month - 1] : "???";
}

// Reduces any angle to [0, 2π): fmod keeps the sign of its argument, so a negative result gets one
// turn added.
double norm(double angle) {
    angle = std::fmod(angle, kTwoPi);
    if (angle < 0) {
        angle += kTwoPi;
    }
    return angle;
}

// Distances are stored in metres.
double distanceFactor(char unit) {
    // 'F' and 'N' are the US and international feet named in the settings lines; any other unit
    // leaves metres.
    switch (unit) {
        case 'F':
            return 3.2808333333464565;
        case 'N':
            return 3.280839895013123;
        default:
            return 1.0;
    }
}

// Walks the chain and writes each record's lines.
class Writer {
  public:
    Writer(const JobSettings& settings, const Database& db, const LineSink& sink)
        : m_settings(settings), m_db(db), m_sink(sink) {}

    // 0 done, 1 refused, -10 storage failure.
    int run() {
        // The walk begins at the header record, but records of type 1 give no line.
        std::uint32_t address = m_db.headerAddress();
        Record record;
        while (address != 0) {
            if (m_db.read(address, record) != kOk) {
                return kReadFailed;
            }
            if (record.type() != 1) {
                if (const int result = writeRecord(record); result != 0) {
                    return result;
                }
            }
            // next hands back 0 at the end of the chain, which ends the loop.
            if (m_db.next(record, address) != kOk) {
                return kReadFailed;
            }
        }
        return 0;
    }

  private:
    // A false from the sink means no more lines are wanted; every caller then returns 1.
    bool emit(const std::string& line) {
        if (!m_sink(line)) {
            m_refused = true;
            return false;
        }
        return true;
    }

    std::string distance(double metres) const {
        if (absent(metres)) {
            return {};
        }
        // Four decimals after conversion; an absent value gives an empty column rather than NaN
        // text.
        return linvale::platform::fixed(metres * distanceFactor(m_settings.dist_unit), 4);
    }
    std::string angle(double radians) const {
        return absent(radians) ? std::string() : angleText(radians, m_settings.angle_unit);
    }
    // Zero stands for none here, so a zero number prints as an empty column.
    static std::string number(std::uint64_t value) {
        return value == 0 ? std::string() : std::to_string(value);
    }
    // Takes the leading digits of the key text in field 20: "123A" gives 123, and a key starting
    // with a non-digit gives 0 and so an empty column. The size check runs before each digit is
    // added, so the value stops growing once it passes 32 bits.
    static std::string pointNumber(const Record& record) {
        const std::string key = record.text(20);
        std::uint64_t value = 0;
        for (char c : key) {
            if (c < '0' || c > '9' || value > 0xFFFFFFFFull) {
                break;
            }
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
        }
        return number(value);
    }
    // Field 32 packs the hour in bits 11 to 15, the minute in bits 5 to 10 and half the seconds in
    // bits 0 to 4; 29802 gives 14:35:20.
    static std::string time(const Record& record) {
        const unsigned t = record.u16(32);
        return strprintf("%02u:%02u:%02u", t >> 11, (t >> 5) & 63u, (t & 31u) * 2);
    }
    bool southAzimuth() const { return m_settings.zero_azimuth == 1; }

    // The record a link leads to, resolved; false when there is none or it
    // cannot be followed.
    bool linked(const Record& record, int field, Record& out, bool& failed) const {
        // failed is set only when the link or a read fails; a zero link returns false with failed
        // untouched, so callers can tell no link from a storage failure.
        std::uint32_t target = 0;
        if (m_db.link(record, field, target) != kOk) {
            failed = true;
            return false;
        }
        if (target == 0) {
            return false;
        }
        // resolve follows replacement links, so the line shows the current version of the target.
        if (m_db.resolve(target, target) != kOk || m_db.read(target, out) != kOk) {
            failed = true;
            return false;
        }
        return true;
    }

    // The horizontal angle of an observation: an azimuth from its station,
    // or the stored reading.
    int horizontal(const Record& record, double& out) const {
        // Field 41 holds the reading; when raw data is wanted or there is no reading, it is
        // returned unchanged.
        out = record.f64(41);
        if (m_settings.ha_raw_data != 0 || absent(out)) {
            return 0;
        }
        Record station;
        bool failed = false;
        if (!linked(record, 25, station, failed)) {
            return failed ? static_cast<int>(kReadFailed) : 0;
        }
        // Adds the station's field 26 to the reading; an absent value there makes the sum NaN,
        // which goes back as absent. For example 5.5 + 1.0 = 6.5 rad wraps to 6.5 − 2π ≈ 0.217.
        double azimuth = station.f64(26) + out;
        if (absent(azimuth)) {
            out = azimuth;
            return 0;
        }
        while (azimuth < 0) {
            azimuth += kTwoPi;
        }
        while (azimuth >= kTwoPi) {
            azimuth -= kTwoPi;
        }
        // South zero turns the azimuth half a circle; fmod keeps it below 2π because the sum is
        // not negative.
        if (southAzimuth()) {
            azimuth = std::fmod(azimuth + kPi, kTwoPi);
        }
        out = azimuth;
        return 0;
    }

    std::string vertical(double elevation) const {
        return absent(elevation) ? std::string()
                                 : angle(verticalAngle(elevation, m_settings.zero_va));
    }

    int writeRecord(const Record& record) {
        // Deleted records are still written, their lines prefixed with an asterisk.
        const std::string mark = record.deleted() ? "*" : "";
        std::vector<RingText> texts;
        if (m_db.texts(record, texts) != kOk) {
            return kReadFailed;
        }
        // The first ring text fills the record's code column; the others follow as CODE lines.
        const std::string code = texts.empty() ? std::string() : texts.front().text;
        const int type = record.type();
        std::string line;
        switch (type) {
            case 2:
                // Type 2 records carry only text: each ring text becomes its own CO line.
                for (const RingText& text : texts) {
                    if (!emit(mark + "CO," + text.text)) {
                        return 1;
                    }
                }
                return 0;
            case 3:
                return writeStation(record, mark);
            case 4:
            case 5:
            case 6:
            case 7:
            case 8:
            case 12: {
                const double northing = record.f64(33);
                const double easting = record.f64(34);
                const double elevation = record.f64(35);
                // A point with none of its three coordinates gives no line, and so no code lines
                // either.
                if (absent(northing) && absent(easting) && absent(elevation)) {
                    return 0;
                }
                // Indexed by record type, so only the types of this case have codes.
                static constexpr const char* kCodes[13] = {"",   "",   "", "", "UP", "UC", "MP",
                                                           "MC", "RE", "", "", "",   "CC"};
                // Coord order 1 (ENZ) swaps the first two coordinate columns; elevation stays
                // last.
                const bool enz = m_settings.coord_order == 1;
                line = mark + kCodes[type] + "," + pointNumber(record) + "," + record.text(22) +
                       "," + distance(enz ? easting : northing) + "," +
                       distance(enz ? northing : easting) + "," + distance(elevation) + "," + code;
                break;
            }
            case 9:
            case 10:
            case 11: {
                double ha = 0;
                if (const int status = horizontal(record, ha); status != 0) {
                    return status;
                }
                static constexpr const char* kCodes[3] = {"CP", "SS", "SO"};
                line = mark + kCodes[type - 9] + "," + pointNumber(record) + ",";
                // Type 9 adds the ID text, and type 11 the number of the design point linked by
                // field 46 (empty when there is none); type 10 adds nothing between its number and
                // the distances.
                if (type == 9) {
                    line += record.text(22) + ",";
                } else if (type == 11) {
                    Record design;
                    bool failed = false;
                    if (linked(record, 46, design, failed)) {
                        line += pointNumber(design);
                    }
                    line += ",";
                }
                line += distance(record.f64(28)) + "," + distance(record.f64(40)) + "," +
                        angle(ha) + "," + vertical(record.f64(42)) + "," + time(record) + "," +
                        code;
                break;
            }
            case 13: {
                // Face lines: F plus the face number of field 51, then the readings with no
                // azimuth reduction and no code lines.
                const unsigned face = record.u16(51);
                line = mark + "F" + std::to_string(face) + "," + number(record.u32(50)) + "," +
                       distance(record.f64(28)) + "," + distance(record.f64(40)) + "," +
                       angle(record.f64(41)) + "," + vertical(record.f64(42)) + "," + time(record);
                return emit(line) ? 0 : 1;
            }
            default:
                return 0;
        }
        if (!emit(line)) {
            return 1;
        }
        // Reached only by point and observation types, whose remaining ring texts go out as CODE
        // lines.
        return codeLines(texts, mark);
    }

    int codeLines(const std::vector<RingText>& texts, const std::string& mark) {
        // Starts at 1 because text 0 already went into the main line's code column.
        for (std::size_t i = 1; i < texts.size(); ++i) {
            if (!emit(mark + "CODE," + texts[i].text)) {
                return 1;
            }
        }
        return 0;
    }

    int writeStation(const Record& record, const std::string& mark) {
        // Each station begins with a CO line giving its date and time from fields 31 and 32.
        if (!emit(mark + "CO," + stationDateTime(record.u16(31), record.u16(32)))) {
            return 1;
        }
        std::string backsightNumber;
        std::string backsightId;
        Record backsight;
        bool failed = false;
        if (linked(record, 23, backsight, failed)) {
            backsightNumber = pointNumber(backsight);
            backsightId = backsight.text(22);
        }
        double azimuth = record.f64(26);
        if (southAzimuth() && !absent(azimuth)) {
            azimuth = std::fmod(azimuth + kPi, kTwoPi);
        }
        // The circle column repeats the azimuth when azimuths are wanted, and is 0 when angles are
        // kept relative to the backsight.
        const double circle = m_settings.ha_raw_data == 0 ? azimuth : 0.0;
        const std::string line = mark + "ST," + pointNumber(record) + "," + record.text(22) + "," +
                                 backsightNumber + "," + backsightId + "," +
                                 distance(record.f64(27)) + "," + angle(azimuth) + "," +
                                 angle(circle);
        if (!emit(line)) {
            return 1;
        }
        // The attribute lines: the texts of the record field 25 names.
        std::uint32_t attributes = 0;
        // Field 25 is read without resolve, so the attribute texts come from the record the link
        // names, even if it is marked deleted.
        if (m_db.link(record, 25, attributes) != kOk) {
            return kReadFailed;
        }
        if (attributes == 0) {
            return 0;
        }
        Record holder;
        std::vector<RingText> texts;
        if (m_db.read(attributes, holder) != kOk || m_db.texts(holder, texts) != kOk) {
            return kReadFailed;
        }
        return codeLines(texts, mark);
    }

    const JobSettings& m_settings;
    const Database& m_db;
    const LineSink& m_sink;
    bool m_refused = false;
};

std::string settingsLine(const char* keyword, const std::string& value) {
    return std::string("CO,") + keyword + value;
}

}  // namespace

// Formats an angle as packed degrees DDD.MMSSs. Adding 1/72000 degree (0.05 second) rounds to the
// nearest tenth of a second before the parts are split. For 30.5°: whole 30, seconds 1800.05, so
// minutes 30 and seconds 0 give "30.30000". The sign is taken off first and put back after.
std::string packedDegrees(double radians) {
    const double degrees = std::fabs(radians) * 57.2957795131 + 1.0 / 72000.0;
    const double whole = std::floor(degrees);
    const double seconds = (degrees - whole) * 3600.0;
    const double s = std::floor(seconds);
    const double rest = seconds - s;
    const auto secondsWhole = static_cast<long>(s);
    double value = whole + static_cast<double>(secondsWhole / 60) * 0.01 +
                   static_cast<double>(secondsWhole % 60) * 0.0001 +
                   static_cast<double>(static_cast<long>(std::floor(rest * 10)) % 10) * 0.00001;
    if (radians < 0) {
        value = -value;
    }
    if (radians == 0) {
        return "0.00000";
    }
    return linvale::platform::fixed(value, 5);
}

std::string angleText(double radians, char angleUnit) {
    // G, L and M scale radians to gons (200/π per radian), mils of 6000 and mils of 6400 per
    // circle; any other unit, Q included, falls through to packed degrees.
    switch (angleUnit) {
        case 'G':
            return linvale::platform::fixed(radians * 63.6619772368, 4);
        case 'L':
            return linvale::platform::fixed(radians * 954.929658551, 3);
        case 'M':
            return linvale::platform::fixed(radians * 1018.59163579, 3);
        default:
            return packedDegrees(radians);
    }
}

// Turns a stored elevation into the angle measured from the setting's zero: 0 zenith, 1 nadir, 2
// horizon, 3 compass. For an elevation of π/6, zenith gives π/3, nadir 2π/3 and horizon π/6;
// compass folds an elevation in [0, 2π] into [−π/2, π/2].
double verticalAngle(double elevation, int zeroVa) {
    const double e = elevation;
    switch (zeroVa) {
        case 1:
            return norm(kPi - (norm(-e) + kPi / 2));
        case 2:
            return e;
        case 3:
            if (e >= kPi / 2 && e <= 3 * kPi / 2) {
                return kPi - e;
            }
            if (e >= 3 * kPi / 2 && e <= kTwoPi) {
                return e - kTwoPi;
            }
            return e;
        default:
            return norm(norm(-e) + kPi / 2);
    }
}

std::string stationDateTime(unsigned date, unsigned time) {
    return strprintf("%02u-%s-%04u %02u:%02u:%02u", date & 31u,
                     monthName(static_cast<int>((date >> 5) & 15u)), (date >> 9) + 1980u,
                     time >> 11, (time >> 5) & 63u, (time & 31u) * 2);
}

int writeRawLines(const JobSettings& settings, const char* base, const LineSink& sink) {
    std::unique_ptr<Database> db;
    // Only kNoMemory is passed through; every other opening failure is reported as kNotOpened.
    const Status opened = Database::open(base, db);
    if (opened != kOk) {
        return opened == kNoMemory ? static_cast<int>(kNoMemory) : static_cast<int>(kNotOpened);
    }
    // The download stamp is the local time now; tm_mon counts from 0, hence the + 1 given to
    // monthName below.
    const std::tm now = linvale::platform::localFileTime();
    const Record& header = db->header();
    const char dist = settings.dist_unit;
    const char angle = settings.angle_unit;
    static constexpr const char* kZeroVa[4] = {"Zenith", "Nadir", "Horizon", "Compass"};
    // %.256s caps the path at 256 characters; a zero_va outside 0 to 3 is reported as Zenith,
    // matching the default of verticalAngle.
    const std::vector<std::string> lines = {
        "CO,Quarn RAW data format V2.00",
        strprintf("CO,%.256s", base),
        "CO,Description: " + header.text(10),
        "CO,Client: " + header.text(11),
        "CO,Comments: " + header.text(12),
        strprintf("CO,Downloaded %02d-%s-%04d %02d:%02d:%02d", now.tm_mday,
                  monthName(now.tm_mon + 1), now.tm_year + 1900, now.tm_hour, now.tm_min,
                  now.tm_sec),
        settingsLine("Dist Units: ", dist == 'F'   ? "Feet US"
                                     : dist == 'N' ? "Feet INTL"
                                                   : "Metres"),
        settingsLine("Angle Units: ", angle == 'G'   ? "Gons"
                                      : angle == 'L' ? "Mils 6000"
                                      : angle == 'M' ? "Mils 6400"
                                      : angle == 'Q' ? "Quadrants"
                                                     : "DDDMMSS"),
        settingsLine("Zero azimuth: ", settings.zero_azimuth == 1 ? "South" : "North"),
        settingsLine("Zero VA: ", settings.zero_va >= 0 && settings.zero_va <= 3
                                      ? kZeroVa[settings.zero_va]
                                      : "Zenith"),
        settingsLine("Projection correction: ",
                     settings.scale_adjust == 0
                         ? "OFF"
                         : "ON " + linvale::platform::fixed(settings.scale_factor, 6)),
        settingsLine("C&R correction: ",
                     settings.cr_adjust == 0
                         ? "OFF"
                         : "ON " + linvale::platform::fixed(settings.cr_coefficient, 6)),
        settingsLine("Sea level correction: ", settings.sea_level_adjust != 0 ? "ON" : "OFF"),
        settingsLine("Coord Order: ", settings.coord_order == 1 ? "ENZ" : "NEZ"),
        settingsLine("HA Raw data: ", settings.ha_raw_data == 0 ? "Azimuth" : "HA zero to BS"),
    };
    // A refusal here stops before any record is read, returning 1 like the Writer.
    for (const std::string& line : lines) {
        if (!sink(line)) {
            return 1;
        }
    }
    Writer writer(settings, *db, sink);
    const int result = writer.run();
    db->close();  // a reader's close changes nothing it needs
    return result;
}

}  // namespace raptordb
