// Readers of the formats in which older instruments and the data recorder
// deliver their data: one line becomes one record, valid or invalid.
#pragma once

#include <string_view>

#include "model/job_table.h"
#include "model/library_state.h"
#include "linvale/records.h"

namespace linvale::readers {

// The record of one line of each format, in the units of `job`.
SurveyRecord rc1Record(std::string_view line, const JobSettings& job);
SurveyRecord vxaRecord(std::string_view line, const JobSettings& job);
SurveyRecord coordinateListRecord(std::string_view line, const JobSettings& job);
SurveyRecord vxcRecord(std::string_view line, const JobSettings& job);

// What one line of internal data gives.
enum class InternalLine {
    Record,     // `out` holds the line's record
    NoRecord,   // a settings line of the raw format
    EndOfBlock  // an "EOF :" line: the rest of the block reads as empty comments
};
InternalLine internalDataRecord(std::string_view line, const JobSettings& job, SurveyRecord& out);

// Block readers: recIndex < 0 appends every record to `job`, otherwise the
// first record replaces record recIndex. Each returns the records produced.
int readRc1(const LineSlot* lines, int n, Job& job, const JobSettings& settings, int recIndex);
int readVxa(const LineSlot* lines, int n, Job& job, const JobSettings& settings, int recIndex);
int readCoordinateList(const LineSlot* lines, int n, Job& job, const JobSettings& settings,
                       int recIndex);
// VX-B and VX-C. `recordsBefore` is the number of records the job held
// before this block: a station-coordinate line at the start of the block
// trades places with the job's last record when that is a station setup.
int readVxc(const LineSlot* lines, int n, int recordsBefore, Job& job, const JobSettings& settings,
            int recIndex);
int readInternalData(const LineSlot* lines, int n, Job& job, const JobSettings& settings,
                     int recIndex);

}  // namespace linvale::readers
