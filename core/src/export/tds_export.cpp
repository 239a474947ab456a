// The TDS raw data file: comma-separated records that start with two-letter
// keys (JB, MO, OC, BK, LS, SS, SK, SP), "--" lines being comments.
#include <string>
#include <string_view>

#include "calc/name_check.h"
#include "export/export_file.h"
#include "export/exports.h"
#include "linvale/linvale.h"
#include "linvale/platform/text.h"
#include "model/diag_log.h"
#include "model/job_table.h"

namespace linvale {

namespace {

using platform::fieldText;
using platform::fixed;

// This is the distance digit of the MO record: 'F' gives 0, 'N' gives 2, and any other letter
// gives 1.
char unitDigit(char distanceUnit) {
    switch (distanceUnit) {
        case 'F':
            return '0';
        case 'N':
            return '2';
        default:
            return '1';
    }
}

// The angle unit: 0 degrees, 1 gons; mils, which TDS does not know, 2.
char angleDigit(char angleUnit) {
    switch (angleUnit) {
        case 'D':
            return '0';
        case 'G':
            return '1';
        default:
            return '2';
    }
}

// Appends TDS records. When the current record is deleted, each line it writes is prefixed with
// "--". The station and height state is then left unchanged, so deleted records do not shape later
// lines.
class TdsWriter {
  public:
    TdsWriter(const JobSettings& settings, std::string& out)
        : m_out(out),
          m_haKey(settings.ha_raw_data == 0 ? ",AZ" : ",AR"),
          // Nadir has no key: the angle follows a bare comma.
          m_vaKey(settings.zero_va == 0   ? ",ZE"
                  : settings.zero_va == 1 ? ","
                                          : ",VA") {}

    // The lines of a deleted record start with "--".
    void beginRecord(bool deleted) { m_deleted = deleted; }

    void comment(const SurveyRecord& r) {
        begin();
        // A deleted note therefore starts with "---- ".
        m_out += "-- ";
        m_out += fieldText(r.Notes);
        end();
    }

    void face(const SurveyRecord& r, std::string_view name) {
        begin();
        // Face records are always written as comment lines, and a deleted one gets a second "--"
        // in front.
        m_out += r.SC == LV_SC_F2 ? "--  F2,PN" : "--  F1,PN";
        m_out += name;
        angles(r);
        m_out += ",SD";
        m_out += fixed(r.SD, 4);
        end();
    }

    // `point` is the station's coordinate record, or null.
    void station(const SurveyRecord& st, std::string_view name, std::string_view backsight,
                 const SurveyRecord* point) {
        begin();
        m_out += "OC,OP";
        m_out += name;
        m_out += ",N ";
        // Without a station coordinate record, N, E and EL are written as 0.0000, and the BS and
        // BC values below are also zero.
        m_out += fixed(point != nullptr ? point->Northing : 0.0, 4);
        m_out += ",E ";
        m_out += fixed(point != nullptr ? point->Easting : 0.0, 4);
        m_out += ",EL";
        m_out += fixed(point != nullptr ? point->Elev : 0.0, 4);
        // The code follows "--", so it trails the record as comment text.
        m_out += ",--";
        m_out += fieldText(st.Code);
        end();
        begin();
        m_out += "BK,OP";
        m_out += name;
        m_out += ",BP";
        m_out += backsight;
        m_out += ",BS";
        m_out += fixed(point != nullptr ? st.TrueAz : 0.0, 4);
        m_out += ",BC";
        m_out += fixed(point != nullptr ? st.Razim : 0.0, 4);
        end();
        // A deleted station still writes its lines but does not become current. Later observations
        // keep referring to the previous station and its HI.
        if (!m_deleted) {
            m_station = name;
            m_instrumentHeight = st.HI;
        }
    }

    void observation(const SurveyRecord& r, std::string_view name) {
        // An LS line, which carries the current station's HI, is written whenever HT differs from
        // the last kept height. Because a deleted record does not update that height, the next
        // live observation with the same HT writes LS again.
        if (r.HT != m_targetHeight) {
            begin();
            m_out += "LS,HI";
            m_out += fixed(m_instrumentHeight, 4);
            m_out += ",HR";
            m_out += fixed(r.HT, 4);
            end();
            if (!m_deleted) {
                m_targetHeight = r.HT;
            }
        }
        begin();
        // LV_SC_SO gives an SK line, and every other measurement gives SS.
        m_out += r.SC == LV_SC_SO ? "SK,OP" : "SS,OP";
        // Before the first kept station, m_station is empty, which gives "OP,FP".
        m_out += m_station;
        m_out += ",FP";
        m_out += name;
        angles(r);
        m_out += ",SD";
        m_out += fixed(r.SD, 4);
        m_out += ",--";
        m_out += fieldText(r.Code);
        end();
    }

    void coordinates(const SurveyRecord& r, std::string_view name) {
        begin();
        m_out += "SP,PN";
        m_out += name;
        m_out += ",N ";
        m_out += fixed(r.Northing, 4);
        m_out += ",E ";
        m_out += fixed(r.Easting, 4);
        m_out += ",EL";
        m_out += fixed(r.Elev, 4);
        m_out += ",--";
        m_out += fieldText(r.Code);
        end();
    }

  private:
    void begin() {
        if (m_deleted) {
            m_out += "--";
        }
    }
    void end() { m_out += "\r\n"; }
    void angles(const SurveyRecord& r) {
        m_out += m_haKey;
        m_out += fixed(r.HA, 4);
        m_out += m_vaKey;
        m_out += fixed(r.VA, 4);
    }

    std::string& m_out;
    const char* m_haKey;
    const char* m_vaKey;
    bool m_deleted = false;
    // The current station (none before the first setup) and the target
    // height of the last LS line.
    std::string m_station;
    double m_instrumentHeight = 0.0;
    double m_targetHeight = 0.0;
};

}  // namespace

}  // namespace linvale

namespace linvale::exports {

// Writes a JB line with the full path and local time, then an MO line of unit settings. It then
// writes lines for each record that is not invalid and is selected, and commits the file.
Status tds(const Job& records, const JobSettings& settings, const std::string& path,
           const int* selection) {
    ExportFile file;
    if (Status opened = file.open(path); !opened.ok()) {
        return opened;
    }
    std::string& out = file.text();
    const std::tm now = platform::localFileTime();
    out += "JB,NM";
    out += path;
    // The date is written month first with a four-digit year, unlike SDR's day-month-year.
    out += platform::strprintf(",DT%02d-%02d-%4d,TM%02d:%02d:%02d\r\n", now.tm_mon + 1, now.tm_mday,
                               now.tm_year + 1900, now.tm_hour, now.tm_min, now.tm_sec);
    // The EO value is always written as 0.0000, while the other MO values come from the job
    // settings.
    out += "MO,AD" + std::to_string(settings.zero_azimuth) + ",UN" + unitDigit(settings.dist_unit) +
           ",SF" + fixed(settings.scale_factor, 4) + ",EC" + std::to_string(settings.cr_adjust) +
           ",EO0.0000,AU" + angleDigit(settings.angle_unit) + "\r\n";

    TdsWriter writer(settings, out);
    PointHistory points(records);
    std::string name;
    std::string backsight;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const SurveyRecord& r = records[i];
        name.assign(fieldText(r.PtNum));
        // Deleted records are written as commented lines here. The name check applies to every
        // kind, notes included, so a note with an unusable PtNum is dropped.
        if (r.Status != LV_STATUS_INVALID && selected(selection, i) && exportNameUsable(name)) {
            writer.beginRecord(r.Status == LV_STATUS_DELETED);
            if (r.SC == LV_SC_CO) {
                writer.comment(r);
            } else if (r.SC == LV_SC_F1 || r.SC == LV_SC_F2) {
                writer.face(r, name);
            } else if (r.SC == LV_SC_ST) {
                backsight.assign(fieldText(r.BSN));
                if (exportNameUsable(backsight)) {
                    // An unusable backsight name drops both station lines. The writer's current
                    // station is then unchanged.
                    writer.station(r, name, backsight, points.latest(fieldText(r.PtNum)));
                }
            } else if (isMeasurement(r.SC)) {
                writer.observation(r, name);
            } else if (isCoordinateRecord(r.SC)) {
                writer.coordinates(r, name);
            }  // invalid records give nothing
        }
        // Every record, written or not, is passed to PointHistory, so latest() sees all earlier
        // coordinate records, deleted ones included.
        points.note(r);
        file.flushIfFull();
    }
    return file.commit();
}

}  // namespace linvale::exports

using namespace linvale;

extern "C" LINVALE_API void ExportToTDS(const JobSettings* settings, const char* path, int job,
                                        const int* selection, int* status) {
    diagLog("ExportToTDS: file=%s (%s %d)\n", path != nullptr ? path : "", "export", __LINE__);
    reportTo(status, [&]() -> Status {
        if (settings == nullptr) {
            return {LV_ERR_CREATE, "no job settings"};
        }
        return exports::tds(exportedJob(job), *settings, pathText(path), selection);
    });
}
