// Loading files and downloaded lines into jobs, with the reader of each
// file type.
#pragma once

#include <string>

#include "format/file_types.h"
#include "linvale/records.h"
#include "model/library_state.h"
#include "model/status.h"

namespace linvale {

// Reads one block of line slots with the reader of `type` and appends the
// records to `job`. Returns the number of records appended.
int readBlock(const FileType& type, const LineSlot* lines, int n, Job& job,
              const JobSettings& jobSettings, const JobSettings& fileSettings);

// Parses raw text lines into `job`: appended (recIndex < 0) or the first
// record replacing record recIndex, which must exist. Returns the records
// produced.
int parseRawLines(const LineSlot* lines, int n, Job& job, const JobSettings& jobSettings,
                  const JobSettings& fileSettings, int recIndex);

// OpenDataFile over a job object: reads `inPath` with the reader of `type`
// and appends the records to `job`; calculates the coordinates unless the
// caller keeps the calculation in its hands (defer flag, Pegline mode);
// writes the job's first `recCount` records to `jobPath` unless it is empty
// or the input is a job file, whose settings replace `settings` instead.
// `recCount` is the number of records appended, also after a failure.
Status openDataFile(Job& job, const std::string& inPath, const std::string& jobPath,
                    const FileType& type, JobSettings& settings, LvWindow* parent, int& recCount);

// Buffers downloaded lines and reads them into a job at the end of the
// transfer: numRec > 0 buffers numRec line slots, 0 reads the buffer into
// `job` and writes the job file, -1 discards the buffer.
void StoreRawData(const char* lines, int numRec, int fileType, int* err, JobSettings* settings,
                  int job, const char* jobPath, int* recCount, LvWindow* parent);

}  // namespace linvale
