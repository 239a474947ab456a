// The exports over a job object. Each writes one file from the records of
// `job` and tells how it went; the C functions of the API only find the job
// of a slot and call these, so converters, plug-ins and tests can export a
// job that lives in no slot. `selection` is as in the C API: selection[i] 0
// leaves record i out, null selects every record.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "linvale/linvale.h"
#include "model/job_table.h"
#include "model/status.h"

namespace linvale::exports {

// The job file: the header of `settings` and the selected records among the
// first `count`.
Status quarnRaw(const Job& job, const JobSettings& settings, const std::string& path,
                std::size_t count, const int* selection);

// "name,N,E[,Z],[code]" lines with the delimiter ',' or ' '.
Status ascii(const Job& job, const JobSettings& settings, const std::string& path, char delimiter,
             const CoordExportOptions* options, const int* selection);
// "STORE name N E [Z] [*code]" lines.
Status civilsoft(const Job& job, const JobSettings& settings, const std::string& path,
                 const CoordExportOptions* options, const int* selection);
Status dxf(const Job& job, const DxfExportOptions& options, const int* selection);
Status landSoft(const Job& job, const std::string& path, const int* selection);
Status sdr(const Job& job, const JobSettings& settings, const std::string& path,
           const int* selection);
Status tds(const Job& job, const JobSettings& settings, const std::string& path,
           const int* selection);
// `table` (count entries) is the job's coordinate table.
Status softFbk(const Job& job, const JobSettings& settings, const std::string& path,
               const CoordExportOptions* options, const int* selection, const CoordTbl* table,
               int count);

// The line work the shots' feature codes name, as the field book reads them
// (figures begun, continued, ended and closed by shot codes and comments),
// for the first `count` records: the figure each active shot is drawn in (0
// none, else a number from 1 per figure name) and whether its point begins a
// line, ends it or closes it onto its first point.
struct ShotFigure {
    static constexpr unsigned kBegins = 1;
    static constexpr unsigned kEnds = 2;
    static constexpr unsigned kCloses = 4;
    int figure = 0;
    unsigned flags = 0;
};
std::vector<ShotFigure> shotFigures(const Job& job, std::size_t count);

}  // namespace linvale::exports
