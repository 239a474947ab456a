// The instruments and data recorders of the transfer dialogs, and what a
// download from each needs: the file type that reads its data. The end
// markers and the line mode of each family are the library's
// (LinvaleDll_StartFamilyDownload).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linvale/frontend/file_types.h"
#include "linvale/linvale.h"

namespace linvale::frontend {

struct DownloadFormat {
    std::string name;  // "Quarn Raw", "VX-C Format", ...
    int fileType = 0;
    // Whose pattern the dialog's file list shows for the format.
    FileType listType = FileType::QuarnRaw;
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

// The parameter block of a download into job slot `slot`: the capture and
// job files, the time-out in seconds, the line terminator CR LF. Nothing
// when a path does not fit its field (128 characters).
std::optional<DownloadParams> downloadParams(std::string_view captureFile, std::string_view jobFile,
                                             double timeoutSeconds, int slot);

}  // namespace linvale::frontend
