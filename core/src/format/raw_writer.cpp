/*
 * Turns a job's records into the raw data text format: headerText builds the CO settings lines
 * from a JobSettings, and appendRecordLine writes one comma-separated line per admitted record,
 * with fields chosen by the record's SC code. exports::quarnRaw opens the export file, puts the
 * header in its text, formats the selected records in chunks through platform::formatInOrder,
 * hands each chunk's text to the file and commits it. ExportQuarnRaw is the C entry point: it
 * resolves the job number from the library state and reports the status through err.
 * LinvaleDll_RecordLine formats a single record into a caller's buffer.
 */
#include "format/raw_writer.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "export/export_file.h"
#include "export/exports.h"
#include "format/raw_reader.h"
#include "linvale/linvale.h"
#include "linvale/platform/second_thread.h"
#include "linvale/platform/text.h"
#include "model/diag_log.h"
#include "model/job_table.h"
#include "model/library_state.h"

namespace linvale::raw {

namespace {

// Every header and record line ends with these two characters; LinvaleDll_RecordLine strips
// exactly two from the end, so the two must stay in step.
constexpr std::string_view kLineEnd = "\r\n";

// Writes the number with a fixed count of decimals through platform::writeFixed, whose result
// gives the number of characters to append, and adds no separator after it.
void appendFixed(std::string& out, double value, int decimals) {
    char text[platform::kFixedTextSize];
    out.append(text, platform::writeFixed(text, value, decimals));
}

// This is the field form used inside a record line: the number followed by its comma. The last
// field of a line uses appendFixed or appendText instead, so no trailing comma is written.
void appendNumber(std::string& out, double value, int decimals) {
    appendFixed(out, value, decimals);
    out += ',';
}

// Takes a record's fixed-size char array, so N is the field's capacity; platform::fieldText gives
// the text that is appended.
template <std::size_t N>
void appendText(std::string& out, const char (&field)[N]) {
    out += platform::fieldText(field);
}
template <std::size_t N>
void appendTextComma(std::string& out, const char (&field)[N]) {
    appendText(out, field);
    out += ',';
}

// Any letter other than 'F' and 'N', including an unknown one, is written as Metres.
const char* distanceName(char unit) {
    switch (unit) {
        case 'F':
            return "Feet";
        case 'N':
            return "Feet INTL";
        default:
            return "Metres";
    }
}

// 'D' and any unknown letter both give Degrees.
const char* angleName(char unit) {
    switch (unit) {
        case 'G':
            return "Gons";
        case 'L':
            return "Mils 6000";
        case 'M':
            return "Mils 6400";
        default:
            return "Degrees";
    }
}

// 0 and any value outside 1 to 3 give Zenith.
const char* zeroVaName(int zero) {
    switch (zero) {
        case 1:
            return "Nadir";
        case 2:
            return "Horizon";
        case 3:
            return "Compass";
        default:
            return "Zenith";
    }
}

const char* onOff(int flag) {
    return flag != 0 ? "On" : "Off";
}

// Decides whether a record gets a line. A record with SC LV_SC_INVALID is written when it is
// active, invalid or deleted. Any other record needs an SC from LV_SC_CO to LV_SC_UC and an active
// or deleted status, so, for example, a CO record with invalid status is dropped.
bool admitted(const SurveyRecord& record) {
    if (record.SC == LV_SC_INVALID) {
        return record.Status == LV_STATUS_ACTIVE || record.Status == LV_STATUS_INVALID ||
               record.Status == LV_STATUS_DELETED;
    }
    return record.SC >= LV_SC_CO && record.SC <= LV_SC_UC &&
           (record.Status == LV_STATUS_ACTIVE || record.Status == LV_STATUS_DELETED);
}

}  // namespace

// Each line has the form 'CO,<keyword>: <value>'. findSetting reads the value two characters after
// the first ':', so the ': ' separator must stay exactly as written for the header to read back.
// zero_azimuth 1 gives South and coord_order 1 gives ENZ; any other value gives the other name.
std::string headerText(const JobSettings& s) {
    using platform::strprintf;
    std::string out;
    auto line = [&](const std::string& text) {
        out += text;
        out += kLineEnd;
    };
    line(strprintf("%s,%s", "CO", LV_RAW_TITLE));
    line(strprintf("%s,%s: %s", "CO", "Dist Units", distanceName(s.dist_unit)));
    line(strprintf("%s,%s: %s", "CO", "Angle Units", angleName(s.angle_unit)));
    line(strprintf("%s,%s: %s", "CO", "Zero azimuth", s.zero_azimuth == 1 ? "South" : "North"));
    line(strprintf("%s,%s: %s", "CO", "Zero VA", zeroVaName(s.zero_va)));
    line(strprintf("%s,%s: %s", "CO", "Coord Order", s.coord_order == 1 ? "ENZ" : "NEZ"));
    line(strprintf("%s,%s: %s", "CO", "HA Raw data",
                   s.ha_raw_data != 0 ? "HA zero to BS" : "Azimuth"));
    line(strprintf("%s,%s: %s", "CO", "Sea Level Adjustment", onOff(s.sea_level_adjust)));
    line(strprintf("%s,%s: %s", "CO", "Scale Adjustment", onOff(s.scale_adjust)));
    // Numbers never go through printf: the host program's locale must not
    // turn their decimal point into a comma.
    std::string number;
    // The scale factor keeps eight decimals, so 0.9996 is written as 0.99960000; the C & R
    // coefficient below keeps four.
    appendFixed(number, s.scale_factor, 8);
    line(strprintf("%s,%s: %s", "CO", "Scale Factor", number.c_str()));
    line(strprintf("%s,%s: %s", "CO", "C & R Adjustment", onOff(s.cr_adjust)));
    number.clear();
    appendFixed(number, s.cr_coefficient, 4);
    line(strprintf("%s,%s: %s", "CO", "C & R Coefficient", number.c_str()));
    return out;
}

// Line layout: a '*' for a deleted record, then the record's code, then fields chosen by SC.
// Deleted records keep all their fields, so they still appear in full in the file.
bool appendRecordLine(std::string& out, const SurveyRecord& r, const JobSettings& settings) {
    if (!admitted(r)) {
        return false;
    }
    if (r.Status == LV_STATUS_DELETED) {
        out += '*';
    }
    // An LV_SC_INVALID record is written as a CO line carrying kInvalidPrefix followed by its
    // Notes, whatever fields it holds.
    if (r.SC == LV_SC_INVALID) {
        out += "CO,";
        out += kInvalidPrefix;
        appendText(out, r.Notes);
        out += kLineEnd;
        return true;
    }
    // Degree angles are packed as DDD.MMSSs, where the fifth decimal is tenths of a second, so
    // they get 5 decimals; gons and mils get 4. For example, 123°45'06.7" is written as 123.45067.
    const int angleDecimals = settings.angle_unit == 'D' ? 5 : 4;
    out += codeOf(r.SC);
    out += ',';
    // The shared measurement fields: height, slope distance, horizontal angle, then vertical
    // angle, each followed by a comma.
    auto observation = [&] {
        appendNumber(out, r.HT, 4);
        appendNumber(out, r.SD, 4);
        appendNumber(out, r.HA, angleDecimals);
        appendNumber(out, r.VA, angleDecimals);
    };
    switch (r.SC) {
        case LV_SC_CO:
            appendText(out, r.Notes);
            break;
        case LV_SC_ST:
            appendTextComma(out, r.PtNum);
            appendTextComma(out, r.PtNumId);
            appendTextComma(out, r.BSN);
            appendTextComma(out, r.BSNID);
            appendNumber(out, r.HI, 4);
            appendNumber(out, r.TrueAz, angleDecimals);
            // Razim is the last field of the line, so no comma follows it.
            appendFixed(out, r.Razim, angleDecimals);
            break;
        case LV_SC_SS:
        case LV_SC_CP:
        case LV_SC_SO:
            appendTextComma(out, r.PtNum);
            // SS, CP and SO differ only in their second field: CP adds PtNumId, SO adds OrigPtNum
            // and SS adds none.
            if (r.SC == LV_SC_CP) {
                appendTextComma(out, r.PtNumId);
            } else if (r.SC == LV_SC_SO) {
                appendTextComma(out, r.OrigPtNum);
            }
            observation();
            appendTextComma(out, r.Time);
            appendText(out, r.Code);
            break;
        case LV_SC_F1:
        case LV_SC_F2:
            appendTextComma(out, r.PtNum);
            observation();
            appendText(out, r.Time);
            break;
        // Every other admitted SC lands here. coord_order 1 writes Easting before Northing and any
        // other value writes Northing first, matching the ENZ/NEZ name in the header.
        default:  // coordinate records
            appendTextComma(out, r.PtNum);
            appendTextComma(out, r.PtNumId);
            appendNumber(out, settings.coord_order == 1 ? r.Easting : r.Northing, 4);
            appendNumber(out, settings.coord_order == 1 ? r.Northing : r.Easting, 4);
            appendNumber(out, r.Elev, 4);
            appendText(out, r.Code);
            break;
    }
    out += kLineEnd;
    return true;
}

}  // namespace linvale::raw

namespace linvale::exports {

// Records are read by index up to the smaller of count and the job's size, so a count above the
// size never reads past the end. Only indices that selected() accepts and that appendRecordLine
// admits produce lines. The returned status is that of file.commit().
Status quarnRaw(const Job& records, const JobSettings& settings, const std::string& path,
                std::size_t count, const int* selection) {
    ExportFile file;
    if (Status opened = file.open(path); !opened.ok()) {
        return opened;
    }
    diagLog("AddHeader: dist_unit=%c (%s %d)\n", settings.dist_unit, "openfile", __LINE__);
    file.text() = raw::headerText(settings);
    // The lines of a large job are formatted on two threads, a chunk of
    // records each, and written in order.
    auto lines = [&](std::size_t begin, std::size_t end, std::string& text) {
        for (std::size_t i = begin; i < end; ++i) {
            if (!selected(selection, i)) {
                continue;
            }
            const SurveyRecord& record = records[i];
            if (record.SC == LV_SC_CO && platform::fieldText(record.Notes) == LV_RAW_TITLE) {
                continue;  // the header comment of the file the job was read from
            }
            raw::appendRecordLine(text, record, settings);
        }
    };
    constexpr std::size_t kChunkRecords = 4096;
    platform::formatInOrder(std::min(count, records.size()), kChunkRecords, lines,
                            [&file](const std::string& text) {
                                file.write(text);
                                return true;
                            });
    return file.commit();
}

}  // namespace linvale::exports

using namespace linvale;

// A null settings pointer fails with LV_ERR_CREATE before any file is opened. A missing job is an
// error only when count is positive; with a count of 0 or below, the file gets the header alone,
// written from the static empty job. A negative count is treated as 0.
extern "C" LINVALE_API void ExportQuarnRaw(const char* path, const JobSettings* settings, int count,
                                           int job, const int* selection, int* err) {
    diagLog("ExportQuarnRaw: file=%s dist_unit=%c (%s %d)\n", path != nullptr ? path : "",
            settings != nullptr ? settings->dist_unit : ' ', "openfile", __LINE__);
    reportTo(err, [&]() -> Status {
        if (settings == nullptr) {
            return {LV_ERR_CREATE, "no job settings to write"};
        }
        const Job* records = libraryState().jobs.find(job);
        if (records == nullptr && count > 0) {
            return noSuchJob(job);
        }
        static const Job kEmpty;
        return exports::quarnRaw(records != nullptr ? *records : kEmpty, *settings, pathText(path),
                                 count > 0 ? static_cast<std::size_t>(count) : 0, selection);
    });
}

// Always returns 0.
extern "C" LINVALE_API int NExportToQuarnRaw(void) {
    return 0;
}

// Formats one record as its file line without the CR LF. The buffer is emptied first, so any
// failure leaves an empty string there. The result is 0 for null inputs, for a record that
// admitted() refuses, or for a thrown exception. Otherwise it is the full line length, computed
// regardless of size, so it can exceed the buffer.
extern "C" LINVALE_API int LinvaleDll_RecordLine(const SurveyRecord* record,
                                                 const JobSettings* settings, char* line,
                                                 int size) {
    if (line != nullptr && size > 0) {
        line[0] = '\0';
    }
    if (record == nullptr || settings == nullptr) {
        return 0;
    }
    try {
        std::string text;
        if (!raw::appendRecordLine(text, *record, *settings)) {
            return 0;
        }
        // appendRecordLine returned true, so the text ends with kLineEnd and has at least those
        // two characters to drop.
        text.resize(text.size() - 2);  // the line end
        if (line != nullptr && size > 0) {
            platform::copyField(line, static_cast<std::size_t>(size), text);
        }
        return static_cast<int>(text.size());
    } catch (...) {
        return 0;
    }
}
