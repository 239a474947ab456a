// Loading files and downloaded lines into jobs, with the reader of each
// file type.
#pragma once

#include "model/library_state.h"
#include "linvale/records.h"

namespace linvale {

// True for the file types read as raw text, whose settings lines tell the
// file's units: 3, 4, 5, 6, 12, 15, 16.
bool isRawTextType(int fileType);

// True for the file types a reader serves: the raw text types and 0, 1, 2,
// 7, 9, 11, 14.
bool hasReader(int fileType);

// Reads one block of line slots with the reader of `fileType` and appends the
// records to `job`. Returns the number of records appended, or
// LV_ERR_FILE_TYPE when no reader serves the file type.
int readBlock(int fileType, const LineSlot* lines, int n, Job& job, const JobSettings& jobSettings,
              const JobSettings& fileSettings);

// Parses raw text lines into `job`: appended (recIndex < 0) or the first
// record replacing record recIndex. Returns the records produced.
int parseRawLines(const LineSlot* lines, int n, Job& job, const JobSettings& jobSettings,
                  const JobSettings& fileSettings, int recIndex);

// Buffers downloaded lines and reads them into a job at the end of the
// transfer: numRec > 0 buffers numRec line slots, 0 reads the buffer into
// `job` and writes the job file, -1 discards the buffer.
void StoreRawData(const char* lines, int numRec, int fileType, int* err, JobSettings* settings,
                  int job, const char* jobPath, int* recCount, LvWindow* parent);

}  // namespace linvale
