// The process-wide state of the core library, kept in one place: the job
// table, the switches, the duplicate-point options, where the calculation
// log goes, and what the transfers share (the cancel request, the time-outs
// of the port calls, the plain-line upload layout and the download buffer).
// What belongs to one call (the file settings while a file is read, the
// figures of one field-book export) lives in that call.
//
// Unsynchronised by design, but for the cancel request: one operation at a
// time, from the caller's user-interface thread; a transfer's worker uses
// the job, the upload layout and the download buffer only while the caller
// waits for it.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "linvale/linvale.h"
#include "model/job_table.h"
#include "model/status.h"

namespace linvale {

struct LineSlot {
    char text[LV_LINE_SLOT];
};

// The per-call limits of the port's reads and writes, in milliseconds.
// Tests shorten them so that they need not wait out a real instrument's.
struct TransferTimeouts {
    int downloadRead = 2000;
    int downloadWrite = 10000;
    int upload = 2000;  // reads and writes of the RC-1 and total-station uploads
    // The plain-line upload waits for each line to leave the port (and for
    // the trailer) at most this long.
    int plainLine = 10000;
};

// What the plain-line upload sends (SetMultiUploadFormat).
struct MultiUploadFormat {
    std::string layout;
    const CoordTbl* table = nullptr;
    int count = 0;
    int endMode = 0;
};

struct LibraryState {
    JobTable jobs;
    // The switches.
    int peglineMode = 0;
    int deferReprocess = 0;
    LvWindow* progressWindow = nullptr;
    int logEnabled = 0;
    int nameCheckNumericOnly = 1;
    int nameCheckMaxLength = 9;
    // The duplicate-point options: kept from one calculation to the next.
    struct DuplicateOptions {
        int choice = -1;  // the one flag set: 0 replace .. 5 RaptorA/B rule; -1 none yet
        std::string newName;
    } duplicates;
    bool firstDuplicateDialog = true;
    // The calculation log's file; empty: "reproc.txt" in the folder of the
    // "Dir"/"App" setting.
    std::string calculationLogPath;
    // Set by a transfer window's Cancel, cleared by each transfer entry
    // point, read once per protocol step by the worker.
    std::atomic<int> cancelRequest{0};
    TransferTimeouts timeouts;
    MultiUploadFormat multiUpload;
    // Lines received by a download, held until the end of the transfer.
    std::vector<LineSlot> downloadBuffer;
};

LibraryState& libraryState();

// What the C entry points answer for a job or record that is not there.
Status noSuchJob(int job);
Status noSuchRecord(long long index, const Job& job);
// The job in slot `job` for an entry point that reads into it, and that may
// replace record `recIndex` (recIndex < 0: appends); null, with `status`
// saying why, when there is no such job or record.
Job* jobToReadInto(int job, int recIndex, Status& status);

}  // namespace linvale
