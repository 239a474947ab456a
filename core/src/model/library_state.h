// The process-wide state of the core library, kept in one place: the job
// table, the switches, the file-settings block, the figures of the field-book
// export and the download buffer.
// Unsynchronised by design: one operation at a time, from the caller's
// user-interface thread.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "model/job_table.h"
#include "linvale/linvale.h"

namespace linvale {

struct LineSlot {
    char text[LV_LINE_SLOT];
};

struct LibraryState {
    JobTable jobs;
    int peglineMode = 0;
    int deferReprocess = 0;
    LvWindow* progressWindow = nullptr;
    int logEnabled = 0;
    int nameCheckNumericOnly = 1;
    int nameCheckMaxLength = 9;
    // The units and conventions of the raw file being read; refilled by
    // each read that looks for settings.
    JobSettings fileSettings{};
    // The duplicate-point options: kept from one calculation to the next.
    struct DuplicateOptions {
        int choice = -1;  // the one flag set: 0 replace .. 5 RaptorA/B rule; -1 none yet
        std::string newName;
    } duplicates;
    bool firstDuplicateDialog = true;
    // The figures of the field-book export: the current figure and the
    // names of the open figures (upper case); reset by each export.
    struct FbkFigures {
        std::string current;
        std::set<std::string, std::less<>> open;
    } fbkFigures;
    // Lines received by a download, held until the end of the transfer.
    std::vector<LineSlot> downloadBuffer;
};

LibraryState& libraryState();

}  // namespace linvale
