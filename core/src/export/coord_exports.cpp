// The coordinate exports: the delimited ASCII list, the Civilsoft STORE
// file, the DXF drawing and the LandSoft field book.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "calc/name_check.h"
#include "export/export_file.h"
#include "export/exports.h"
#include "linvale/linvale.h"
#include "linvale/platform/text.h"
#include "linvale/platform/ui_host.h"
#include "model/diag_log.h"
#include "model/job_table.h"

namespace linvale {

namespace {

using platform::fieldText;
using platform::fixed;

// A record the ASCII, Civilsoft and DXF exports write: an active point
// with coordinates; stakeout points only when asked for.
bool exportedPoint(const SurveyRecord& r, bool withStakeout) {
    // A measurement counts unless it is a stakeout, and a stakeout counts only with withStakeout
    // set; coordinate records always count. In every case the record must also be active and carry
    // coordinates.
    const bool type =
        (isMeasurement(r.SC) && (r.SC != LV_SC_SO || withStakeout)) || isCoordinateRecord(r.SC);
    return type && r.Status == LV_STATUS_ACTIVE && hasCoordinates(r);
}

// The point name an export writes, or false when the check refuses it.
bool checkedName(const char (&field)[17], std::string& name) {
    // The name is copied out of the fixed 17-byte field first, because exportNameUsable may
    // shorten it in place; false leaves the record out of the export.
    name.assign(fieldText(field));
    return exportNameUsable(name);
}

// Both the message box and the returned status carry this text.
constexpr const char* kNothingToExport = "No valid coordinate data to export. File not created.";

void reportNothingToExport() {
    ui::MessageBox box;
    box.text = kNothingToExport;
    ui::host().message(nullptr, box);
}

// The lines of the ASCII and Civilsoft exports: name, the two plan
// coordinates in the job's order, optionally the elevation, each followed by
// the delimiter, then the code (Civilsoft marks it with "*").
Status coordinateList(const Job& records, const JobSettings& settings, const std::string& path,
                      bool civilsoft, char delimiter, const CoordExportOptions* options,
                      const int* selection) {
    // Lines gather in the file's buffer and go out in chunks; nothing reaches the target before
    // commit, so a failed or empty export leaves any existing file as it was.
    ExportFile file;
    if (Status opened = file.open(path); !opened.ok()) {
        return opened;
    }
    // Null options give 4 decimals and the elevation column; decimals taken from the options are
    // held within 0 to 15.
    const int decimals = options != nullptr ? std::clamp<int>(options->decimals, 0, 15) : 4;
    const bool withElevation = options == nullptr || options->withElevation != 0;
    // coord_order 1 writes easting before northing; any other value writes northing first.
    const bool eastingFirst = settings.coord_order == 1;
    std::string name;
    std::size_t written = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const SurveyRecord& r = records[i];
        // Stakeout points are always included here. A record left out by the selection, the type
        // test or the name check is skipped and not counted.
        if (!selected(selection, i) || !exportedPoint(r, true) || !checkedName(r.PtNum, name)) {
            continue;
        }
        std::string& out = file.text();
        if (civilsoft) {
            out += "STORE ";
        }
        // Example with ',' and northing first: point P1 with code TREE gives P1,N,E,Z,TREE, each
        // number with `decimals` places; with no code the line ends in the delimiter. Civilsoft
        // gives STORE P1 N E Z *TREE.
        out += name;
        out += delimiter;
        out += fixed(eastingFirst ? r.Easting : r.Northing, decimals);
        out += delimiter;
        out += fixed(eastingFirst ? r.Northing : r.Easting, decimals);
        out += delimiter;
        if (withElevation) {
            out += fixed(r.Elev, decimals);
            out += delimiter;
        }
        if (r.Code[0] != '\0') {
            if (civilsoft) {
                out += '*';
            }
            out += fieldText(r.Code);
        }
        out += "\r\n";
        file.flushIfFull();
        ++written;
    }
    // When no line passed the tests, the partial file is dropped, the user is told, and
    // LV_ERR_NOTHING is returned instead of an empty file being written.
    if (written == 0) {
        file.abandon();
        reportNothingToExport();
        return {LV_ERR_NOTHING, kNothingToExport};
    }
    return file.commit();
}

// Group code 10, 20 and 30 lines of a DXF entity.
void dxfPosition(std::string& out, double x, double y, double z) {
    // Group code lines carry a leading space, every value is followed by CRLF, and the coordinates
    // always have four decimals.
    out += " 10\r\n";
    out += fixed(x, 4);
    out += "\r\n 20\r\n";
    out += fixed(y, 4);
    out += "\r\n 30\r\n";
    out += fixed(z, 4);
    out += "\r\n";
}

void dxfHeight(std::string& out, double h) {
    // Group code 40 is the text height, written with one decimal.
    out += " 40\r\n   ";
    out += fixed(h, 1);
    out += "\r\n";
}

// One point of the drawing. The coordinates are written in the standard
// group order 10, 20, 30, which every DXF reader takes.
void dxfPoint(std::string& out, const SurveyRecord& r, double h, bool withCodes) {
    // Each point gives a POINT on layer PT and TEXT entities on layers PN (the name), EL (the
    // elevation with two decimals) and DE (the code, only when asked for and present). Names are
    // written as stored, without the export name check.
    const double x = r.Easting;
    const double y = r.Northing;
    const double z = r.Elev;
    out += " 0\r\nPOINT\r\n 8\r\nPT\r\n";
    dxfPosition(out, x, y, z);
    // The name, then the elevation one line height and a half below it.
    out += " 0\r\nTEXT\r\n 8\r\nPN\r\n";
    dxfPosition(out, x, y, z);
    dxfHeight(out, h);
    out += " 1\r\n ";
    out += fieldText(r.PtNum);
    out += "\r\n 0\r\nTEXT\r\n 8\r\nEL\r\n";
    // Example: with text height 2 at northing 100, the elevation text sits at 97 and the code text
    // at 94.
    dxfPosition(out, x, y - 1.5 * h, z);
    dxfHeight(out, h);
    out += " 1\r\n";
    out += fixed(z, 2);
    out += "\r\n";
    if (withCodes && r.Code[0] != '\0') {
        out += " 0\r\nTEXT\r\n 8\r\nDE\r\n";
        dxfPosition(out, x, y - 3.0 * h, z);
        dxfHeight(out, h);
        out += " 1\r\n";
        out += fieldText(r.Code);
        out += "\r\n";
    }
}

// A line of the LandSoft field book: 129 characters of fixed columns.
class LandSoftLine {
  public:
    // The line starts as 129 spaces, so columns that are never filled stay blank.
    LandSoftLine() : m_text(kWidth, ' ') {}

    // Left-aligned; cut at the column's end, except in the last column.
    void put(std::size_t start, std::size_t width, std::string_view text) {
        // Only a column that reaches the line's end may overflow: the line is cut at the column's
        // start and the whole text is appended, so the line can grow past 129 characters. Example:
        // 18 characters put at 115 with width 14 give a 133-character line.
        if (start + width >= kWidth && text.size() > width) {
            m_text.resize(start);
            m_text += text;
            return;
        }
        // Anywhere else, text longer than the column is cut to its width, and shorter text leaves
        // the column's remaining spaces in place.
        m_text.replace(start, std::min(text.size(), width), text.substr(0, width));
    }
    void number(std::size_t start, std::size_t width, double value) {
        put(start, width, fixed(value, 4));
    }
    const std::string& text() const { return m_text; }

  private:
    static constexpr std::size_t kWidth = 129;
    std::string m_text;
};

// The backsight observation of the station setup at `station`: slope
// distance, vertical angle and target height, looked for in the records that
// follow it.
struct Backsight {
    // With the defaults, distance and height are zero, which keeps the station line's backsight
    // columns blank.
    double sd = 0.0;
    double va = 90.0;
    double ht = 0.0;
};

Backsight lookAhead(const Job& records, std::size_t station) {
    const std::string_view bsn = fieldText(records[station].BSN);
    Backsight found;
    // Only the records before the next ST, SS or SO record are searched. An F1 record counts only
    // when it directly follows the setup and names its backsight.
    for (std::size_t j = station + 1; j < records.size(); ++j) {
        const SurveyRecord& r = records[j];
        switch (r.SC) {
            case LV_SC_F1:
                if (j == station + 1 && fieldText(r.PtNum) == bsn) {
                    found.sd = r.SD;
                    found.va = r.VA;
                }
                break;
            case LV_SC_ST:
            case LV_SC_SS:
            case LV_SC_SO:
                return found;
            // The first CP record ends the search. With the backsight's name it supplies distance,
            // angle and height; with any other name the defaults are returned, and an F1 value
            // found before is dropped.
            case LV_SC_CP:
                if (fieldText(r.PtNum) == bsn) {
                    return {r.SD, r.VA, r.HT};
                }
                return {};
            default:  // RE, CC, UP, MP, comments, face 2, invalid, MC, UC
                break;
        }
    }
    return found;
}

}  // namespace

namespace exports {

Status ascii(const Job& job, const JobSettings& settings, const std::string& path, char delimiter,
             const CoordExportOptions* options, const int* selection) {
    return coordinateList(job, settings, path, false, delimiter, options, selection);
}

Status civilsoft(const Job& job, const JobSettings& settings, const std::string& path,
                 const CoordExportOptions* options, const int* selection) {
    return coordinateList(job, settings, path, true, ' ', options, selection);
}

// The file name comes from the options. The drawing is one ENTITIES section, between the header
// written here and ENDSEC/EOF.
Status dxf(const Job& records, const DxfExportOptions& options, const int* selection) {
    ExportFile file;
    if (Status opened = file.open(std::string(fieldText(options.fileName))); !opened.ok()) {
        return opened;
    }
    // Stakeout points are included only when withStakeout equals 1, while any nonzero withCodes
    // turns codes on.
    const bool withStakeout = options.withStakeout == 1;
    const bool withCodes = options.withCodes != 0;
    file.text() += " 0\r\nSECTION\r\n 2\r\nENTITIES\r\n";
    for (std::size_t i = 0; i < records.size(); ++i) {
        const SurveyRecord& r = records[i];
        if (selected(selection, i) && exportedPoint(r, withStakeout)) {
            dxfPoint(file.text(), r, options.textHeight, withCodes);
            file.flushIfFull();
        }
    }
    file.text() += " 0\r\nENDSEC\r\n 0\r\nEOF\r\n";
    return file.commit();
}

Status landSoft(const Job& records, const std::string& path, const int* selection) {
    ExportFile file;
    if (Status opened = file.open(path); !opened.ok()) {
        return opened;
    }
    // Counts the station lines written; each shot line carries the number of the latest station,
    // or 0 before the first.
    int stations = 0;
    std::string_view stationBacksight;  // BSN of the last station written
    std::string name;
    std::string backsight;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const SurveyRecord& r = records[i];
        // Active, selected records with codes from LV_SC_ST to LV_SC_SO in enum order, and with a
        // usable point name, become lines.
        if (r.Status != LV_STATUS_ACTIVE || !selected(selection, i) || r.SC < LV_SC_ST ||
            r.SC > LV_SC_SO || !checkedName(r.PtNum, name)) {
            continue;
        }
        LandSoftLine line;
        if (r.SC == LV_SC_ST) {
            // A station whose backsight name fails the check is dropped whole and is not counted.
            if (!checkedName(r.BSN, backsight)) {
                continue;
            }
            ++stations;
            stationBacksight = fieldText(r.BSN);
            line.put(0, 10, std::to_string(stations));
            // Stored IDs take precedence over the checked names in the two name columns.
            line.put(10, 12, r.PtNumId[0] != '\0' ? fieldText(r.PtNumId) : name);
            line.put(22, 12, r.BSNID[0] != '\0' ? fieldText(r.BSNID) : backsight);
            line.number(46, 12, r.HI);
            line.number(84, 17, r.TrueAz);
            // The backsight columns are filled only when height, angle and distance are all
            // nonzero. Since only a matching CP record sets the height, an F1 value alone leaves
            // them blank.
            const Backsight bs = lookAhead(records, i);
            if (bs.ht != 0.0 && bs.va != 0.0 && bs.sd != 0.0) {
                line.number(58, 12, bs.ht);
                line.number(101, 14, bs.va);
                line.number(115, 14, bs.sd);
            }
        } else {
            // The match is made only against the backsight of the latest station written; before
            // any station, nothing is skipped.
            if (r.SC == LV_SC_CP && stations > 0 && fieldText(r.PtNum) == stationBacksight) {
                continue;  // the backsight observation is in the station line
            }
            line.put(0, 10, "-");
            line.put(34, 12, std::to_string(stations));
            line.number(58, 12, r.HT);
            // The description column prefers the original point name, then the code, then the
            // checked name.
            line.put(70, 14,
                     r.OrigPtNum[0] != '\0' ? fieldText(r.OrigPtNum)
                     : r.Code[0] != '\0'    ? fieldText(r.Code)
                                            : std::string_view(name));
            line.number(84, 17, r.HA);
            line.number(101, 14, r.VA);
            line.number(115, 14, r.SD);
        }
        file.text() += line.text();
        file.text() += "\r\n";
        file.flushIfFull();
    }
    return file.commit();
}

}  // namespace exports

}  // namespace linvale

using namespace linvale;

extern "C" {

LINVALE_API void ExportToASCII(const JobSettings* settings, const char* path, int job,
                               int delimiter, const CoordExportOptions* options,
                               const int* selection, int* status) {
    diagLog("ExportToASCII: file=%s (%s %d)\n", path != nullptr ? path : "", "export", __LINE__);
    reportTo(status, [&] {
        // Null settings fall back to a default JobSettings. LV_ASCII_SPACE picks a space
        // delimiter; any other value picks a comma.
        return exports::ascii(exportedJob(job), settings != nullptr ? *settings : JobSettings{},
                              pathText(path), delimiter == LV_ASCII_SPACE ? ' ' : ',', options,
                              selection);
    });
}

LINVALE_API void ExportToCivilsoft(const JobSettings* settings, const char* path, int job,
                                   const CoordExportOptions* options, const int* selection,
                                   int* status) {
    diagLog("ExportToCivilsoft: file=%s (%s %d)\n", path != nullptr ? path : "", "export",
            __LINE__);
    reportTo(status, [&] {
        return exports::civilsoft(exportedJob(job), settings != nullptr ? *settings : JobSettings{},
                                  pathText(path), options, selection);
    });
}

LINVALE_API void ExportToDXF(const DxfExportOptions* options, int job, const int* selection,
                             int* status) {
    diagLog("ExportToDXF: file=%s (%s %d)\n",
            options != nullptr ? std::string(fieldText(options->fileName)).c_str() : "", "export",
            __LINE__);
    reportTo(status, [&]() -> Status {
        // Without options there is no file name, so LV_ERR_CREATE is reported without touching the
        // disk.
        if (options == nullptr) {
            return {LV_ERR_CREATE, "no DXF options"};
        }
        return exports::dxf(exportedJob(job), *options, selection);
    });
}

LINVALE_API void ExportToLandSoft(const JobSettings*, const char* path, int job,
                                  const int* selection, int* status) {
    diagLog("ExportToLandSoft: file=%s (%s %d)\n", path != nullptr ? path : "", "export", __LINE__);
    reportTo(status,
             [&] { return exports::landSoft(exportedJob(job), pathText(path), selection); });
}

LINVALE_API int NExportToASCII(void) {
    return 0;
}
LINVALE_API int NExportToDXF(void) {
    return 0;
}
LINVALE_API int NExportToLandSoft(void) {
    return 0;
}
LINVALE_API int NExportToSDR2X(void) {
    return 0;
}
LINVALE_API int NExportToTRPS(void) {
    return 0;
}

}  // extern "C"
