// The SDR20 field book: fixed-width records that start with a two-digit
// record type and a two-letter derivation code.
#include <cctype>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

#include "calc/name_check.h"
#include "export/export_file.h"
#include "export/exports.h"
#include "format/units.h"
#include "linvale/linvale.h"
#include "linvale/platform/text.h"
#include "model/diag_log.h"
#include "model/job_table.h"

namespace linvale {

namespace {

using platform::fieldText;
using platform::fixed;

// A point name in 4 characters: its last four, or filled with "0" on the left.
void pointNumber(std::string& out, std::string_view name) {
    if (name.size() >= 4) {
        out += name.substr(name.size() - 4);
    } else {
        // Short names are padded on the left with zeros, so "7" becomes "0007" and an empty name
        // becomes "0000", the same value that m_station starts with.
        out.append(4 - name.size(), '0');
        out += name;
    }
}

// A number left-aligned in 10 characters, cut to its last 10 when longer.
void column10(std::string& out, const std::string& number) {
    if (number.size() > 10) {
        // The low-order end is kept, so the eleven-character "1234567.123" becomes "234567.123"
        // and drops its first digit, not its decimals.
        out.append(number, number.size() - 10, 10);
    } else {
        out += number;
        // Padding to exactly ten characters keeps each later column of the fixed-width record at
        // its offset.
        out.append(10 - number.size(), ' ');
    }
}

void distance(std::string& out, double value) {
    // Distances always get three decimals: 12.5 is written as "12.500" followed by four spaces.
    column10(out, fixed(value, 3));
}

// Text left-aligned in `width` characters; longer texts run on.
void text(std::string& out, std::string_view value, std::size_t width) {
    // Nothing is cut here. fieldText already limits a record field to its array size, and callers
    // use widths of 16 or 60.
    out += value;
    if (value.size() < width) {
        out.append(width - value.size(), ' ');
    }
}

// The name of the output file when it is a short 8.3 name. Linux file
// systems keep no separate short name, so a longer name gives none.
std::string shortName(const char* path) {
    // Only the last path component is tested, so the directory part never counts against the 8.3
    // limits.
    const std::string name = std::filesystem::path(path).filename().string();
    const std::size_t dot = name.find('.');
    // With no dot the whole name is the base and the extension length is 0. For "REPORT.SDR", base
    // is 6 and ext is 3.
    const std::size_t base = dot == std::string::npos ? name.size() : dot;
    const std::size_t ext = dot == std::string::npos ? 0 : name.size() - dot - 1;
    // A name is refused for any of these: an empty base (".sdr"), a base over 8, an extension over
    // 3, a trailing dot ("FILE."), or a second dot ("A.B.C").
    if (base == 0 || base > 8 || ext > 3 || (dot != std::string::npos && ext == 0) ||
        (dot != std::string::npos && name.find('.', dot + 1) != std::string::npos)) {
        return {};
    }
    std::string upper;
    for (const char c : name) {
        // The cast to unsigned char is needed because isalnum and toupper are undefined for
        // negative char values other than EOF.
        const auto u = static_cast<unsigned char>(c);
        if (c != '.' && !std::isalnum(u) &&
            std::string_view("!#$%&'()-@^_`{}~").find(c) == std::string_view::npos) {
            return {};
        }
        // An accepted name comes back in upper case, so "job1.sdr" gives "JOB1.SDR".
        upper += static_cast<char>(std::toupper(u));
    }
    return upper;
}

// Appends SDR20 records to the export text. It keeps the current station's four-character number,
// which every later observation record repeats, and the last target height written, so that a 03NM
// record appears only when the height changes.
class SdrWriter {
  public:
    SdrWriter(const JobSettings& settings, std::string& out) : m_settings(settings), m_out(out) {}

    void angle(double value) {
        // Only angle unit 'D' passes the stored value through units::unpackDegrees. Other units
        // are printed as stored, with four decimals.
        column10(m_out,
                 fixed(m_settings.angle_unit == 'D' ? units::unpackDegrees(value) : value, 4));
    }
    // Northing and easting in the job's coordinate order.
    void plan(double northing, double easting) {
        // coord_order 1 puts easting first, and any other value keeps northing first. The header's
        // last settings digit comes from the same test.
        const bool eastingFirst = m_settings.coord_order == 1;
        distance(m_out, eastingFirst ? easting : northing);
        distance(m_out, eastingFirst ? northing : easting);
    }

    void header(const std::tm& now) {
        static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        m_out += "00NMSDR20V03-05     0000";
        // The tm_mon value picks the month abbreviation, so 2 gives "Mar". The double modulo keeps
        // that index within 0..11 and the year within two digits even if a tm field is negative.
        m_out += platform::strprintf(
            "%02d-%s-%02d %02d:%02d ", now.tm_mday, kMonths[(now.tm_mon % 12 + 12) % 12],
            ((now.tm_year + 1900) % 100 + 100) % 100, now.tm_hour, now.tm_min);
        const char a = m_settings.angle_unit;
        // Angle unit 'G' writes 2, 'L' or 'M' writes 3, and anything else writes 1. Distance unit
        // 'F' or 'N' writes 2, and every other letter writes 1.
        m_out += a == 'G' ? '2' : (a == 'L' || a == 'M') ? '3' : '1';
        const char d = m_settings.dist_unit;
        m_out += (d == 'F' || d == 'N') ? '2' : '1';
        const int p = m_settings.pressure_unit;
        // A pressure unit of 0, 1 or 2 is written as that digit. Any other value is written as 0.
        m_out += p >= 0 && p <= 2 ? static_cast<char>('0' + p) : '0';
        m_out += m_settings.temperature_unit == 1 ? '2' : '1';
        m_out += m_settings.coord_order == 1 ? '2' : '1';
        m_out += "1\r\n";
    }

    // The station record and its backsight record. `point` is the nearest
    // earlier coordinate record of the station's point, or null.
    void station(const SurveyRecord& st, std::string_view name, std::string_view backsight,
                 const SurveyRecord* point) {
        // The station number is kept in m_station, so each observation after this record carries
        // it until the next station.
        m_station.clear();
        pointNumber(m_station, name);
        m_out += "02KI";
        m_out += m_station;
        // Without an earlier coordinate record for the station point, the position and elevation
        // are written as zeros. The 07KI azimuths below are then zero as well.
        if (point != nullptr) {
            plan(point->Northing, point->Easting);
            distance(m_out, point->Elev);
        } else {
            plan(0.0, 0.0);
            distance(m_out, 0.0);
        }
        distance(m_out, st.HI);
        text(m_out, fieldText(st.PtNumId), 16);
        m_out += "\r\n07KI";
        m_out += m_station;
        pointNumber(m_out, backsight);
        angle(point != nullptr ? st.TrueAz : 0.0);
        angle(point != nullptr ? st.Razim : 0.0);
        m_out += "\r\n";
    }

    void observation(const SurveyRecord& r, std::string_view name) {
        // Face records (F1, F2) never write a 03NM record. Other observations write one only when
        // HT differs from the last one written. Because the height starts at 0.0, a first HT of 0
        // writes none.
        if (r.SC != LV_SC_F1 && r.SC != LV_SC_F2 && r.HT != m_targetHeight) {
            m_out += "03NM";
            distance(m_out, r.HT);
            m_out += "\r\n";
            m_targetHeight = r.HT;
        }
        // Face records use record type 13 and other observations use 09. The derivation code is F2
        // only for LV_SC_F2.
        m_out += r.SC == LV_SC_F1 || r.SC == LV_SC_F2 ? "13" : "09";
        m_out += r.SC == LV_SC_F2 ? "F2" : "F1";
        m_out += m_station;
        pointNumber(m_out, name);
        distance(m_out, r.SD);
        angle(r.VA);
        angle(r.HA);
        text(m_out, fieldText(r.Code), 16);
        m_out += "\r\n";
    }

    void coordinates(const SurveyRecord& r, std::string_view name) {
        m_out += "08";
        switch (r.SC) {
            case LV_SC_RE:
                m_out += "RS";
                break;
            case LV_SC_CC:
                m_out += "CG";
                break;
            case LV_SC_UP:
            case LV_SC_UC:
                m_out += "XD";
                break;
            default:  // MP, MC
                m_out += "KI";
                break;
        }
        pointNumber(m_out, name);
        plan(r.Northing, r.Easting);
        distance(m_out, r.Elev);
        text(m_out, fieldText(r.Code), 16);
        m_out += "\r\n";
    }

    void note(const SurveyRecord& r) {
        m_out += "13NM";
        text(m_out, fieldText(r.Notes), 60);
        m_out += "\r\n";
    }

  private:
    const JobSettings& m_settings;
    std::string& m_out;
    std::string m_station = "0000";  // observations before the first station
    // This is the target height of the last 03NM record written. It starts at 0.0.
    double m_targetHeight = 0.0;
};

}  // namespace

}  // namespace linvale

namespace linvale::exports {

// Writes the header and a 10NM record with the file's 8.3 name. It then writes records for each
// active, selected record and commits. If opening fails, it returns before anything is written.
Status sdr(const Job& records, const JobSettings& settings, const std::string& path,
           const int* selection) {
    ExportFile file;
    if (Status opened = file.open(path); !opened.ok()) {
        return opened;
    }
    std::string& out = file.text();
    SdrWriter writer(settings, out);
    writer.header(platform::localFileTime());
    out += "10NM";
    // shortName returns an empty string for names outside 8.3, and this field is then 16 spaces.
    text(out, shortName(path.c_str()), 16);
    out += "\r\n";

    // PointHistory learns each record only after it has been handled. So latest() at a station
    // sees earlier records only.
    PointHistory points(records);
    std::string name;
    std::string backsight;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const SurveyRecord& r = records[i];
        // Only active records that the selection lets in are written. Notes skip the point-name
        // check, which every other kind must pass.
        const bool written = r.Status == LV_STATUS_ACTIVE && selected(selection, i);
        if (written && r.SC == LV_SC_CO) {
            writer.note(r);
        } else if (written) {
            name.assign(fieldText(r.PtNum));
            if (!exportNameUsable(name)) {
                // continue also skips points.note and flushIfFull below. A record with an unusable
                // name is therefore never remembered as a point.
                continue;
            }
            if (r.SC == LV_SC_ST) {
                backsight.assign(fieldText(r.BSN));
                // A station with an unusable backsight name writes nothing, and its observations
                // keep the previous station's number.
                if (exportNameUsable(backsight)) {
                    writer.station(r, name, backsight, points.latest(fieldText(r.PtNum)));
                }
            } else if (isMeasurement(r.SC) || r.SC == LV_SC_F1 || r.SC == LV_SC_F2) {
                writer.observation(r, name);
            } else if (isCoordinateRecord(r.SC)) {
                writer.coordinates(r, name);
            }  // invalid records give nothing
        }
        points.note(r);
        // Flushing once the text reaches kChunk keeps the buffer near 64 KiB instead of holding
        // the whole file in memory.
        file.flushIfFull();
    }
    return file.commit();
}

}  // namespace linvale::exports

using namespace linvale;

extern "C" LINVALE_API void ExportToSDR2x(const JobSettings* settings, const char* path, int job,
                                          const int* selection, int* status) {
    diagLog("ExportToSDR2x: file=%s (%s %d)\n", path != nullptr ? path : "", "export", __LINE__);
    reportTo(status, [&]() -> Status {
        // A null settings pointer is reported as LV_ERR_CREATE before any file is opened.
        if (settings == nullptr) {
            return {LV_ERR_CREATE, "no job settings"};
        }
        return exports::sdr(exportedJob(job), *settings, pathText(path), selection);
    });
}
