// The instruments and data recorders of the transfer dialogs, and what a
// download from each needs: the file type that reads its data, the end
// markers and the line mode.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace linvale::frontend {

struct DownloadFormat {
    std::string name;  // "Quarn Raw", "VX-C Format", ...
    int fileType = 0;
    std::string endMarker;      // "EOF\r\n" or the single byte 26
    std::string altEndMarkers;  // separated by a backslash
    int lineMode = 2;           // 0 XON/XOFF, 2 plain
};

struct Recorder {
    std::string name;                     // "RC-1", "VX-A", ... as the dialog lists them
    std::vector<DownloadFormat> formats;  // the first is the default
};

// An entry of the PC To Data Recorder dialog: how the job's coordinates go
// to it.
struct UploadTarget {
    std::string name;
    int transferType = 0;
    int lineMode = 2;
    bool plainLines = false;    // through SetMultiUploadFormat
    bool raptorLayout = false;  // the RaptorB upload field definition, else the plain one
    int endMode = 0;
    int numericOnly = 1;  // point-name check criteria
    int maxLength = 9;
};
const std::vector<UploadTarget>& uploadTargets();
const UploadTarget* findUploadTarget(std::string_view name);

// The recorders of the Data Recorder To PC dialog, in its order.
const std::vector<Recorder>& downloadRecorders();
// The recorder of that name, or null.
const Recorder* findDownloadRecorder(std::string_view name);

}  // namespace linvale::frontend
