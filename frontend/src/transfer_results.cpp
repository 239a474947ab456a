/*
 * Turns the integer result codes of a download or upload into the message the user sees, and
 * supplies the prompt shown before each transfer. For a download, downloadOutcome also decides
 * whether the received data is opened, offered for saving or discarded. discardReceivedData
 * carries out the discard: it removes the job file and the job slot but keeps a non-empty capture
 * file, whose path keptCaptureMessage then reports.
 */
#include "linvale/frontend/transfer_results.h"

#include <system_error>

#include "linvale/linvale.h"

namespace linvale::frontend {

namespace {

constexpr const char* kComplete = "Transfer complete.";
constexpr const char* kCancelled = "Transfer cancelled.";
constexpr const char* kPortError =
    "Error opening com port. Make sure the correct port is selected.";
constexpr const char* kTransferError = "Error during transfer.";
constexpr const char* kTimeout = "Transfer timeout.";

}  // namespace

// Success opens the data only when at least one record arrived. A cancelled or timed-out download
// with records is offered for saving, and every other failure discards what came in.
DownloadOutcome downloadOutcome(int result, int records) {
    switch (result) {
        case 0:
            // An empty download leaves nothing to open; its files and its slot
            // go, rather than stay behind unused.
            return records > 0 ? DownloadOutcome{true, kComplete, ReceivedData::Open}
                               : DownloadOutcome{true, "Download contained no data.",
                                                 ReceivedData::Discard};
        case LV_ERR_CANCELLED:
        // A timeout takes the same save-or-discard choice as a cancel and differs only in its
        // message.
        case -4:
            return {false, result == LV_ERR_CANCELLED ? kCancelled : kTimeout,
                    records > 0 ? ReceivedData::AskToSave : ReceivedData::Discard};
        case -3:
            return {false, kPortError, ReceivedData::Discard};
        default:
            return {false, kTransferError, ReceivedData::Discard};
    }
}

bool discardReceivedData(const std::filesystem::path& captureFile,
                         const std::filesystem::path& jobFile, int slot) {
    // ec absorbs filesystem errors, so a missing file or a failed removal never throws and the
    // later steps still run.
    std::error_code ec;
    if (!jobFile.empty()) {
        std::filesystem::remove(jobFile, ec);
    }
    int err = 0;
    // The job slot is deleted whatever happened to the job file, and the error reported through
    // err is not examined.
    DeleteTheJob(slot, &err);
    if (captureFile.empty()) {
        return false;
    }
    // What arrived is kept: the capture file is its only copy.
    const auto size = std::filesystem::file_size(captureFile, ec);
    // true tells the caller the capture file was kept, so it can be named with keptCaptureMessage.
    // A size that cannot be read counts as empty, and that file is removed.
    if (!ec && size > 0) {
        return true;
    }
    std::filesystem::remove(captureFile, ec);
    return false;
}

std::string keptCaptureMessage(const std::filesystem::path& captureFile) {
    return "The data received is kept in \"" + captureFile.string() + "\".";
}

std::string downloadPrompt(int fileType) {
    if (fileType == LV_FILE_RC1) {
        return "Prepare the RC-1 for the DOWNLOAD.  The PC should be waiting when receiving data "
               "from the RC-1.  Click on OK and then press ENTER on the RC-1.";
    }
    return "Prepare the Quarn Total Station for the transfer.The PC should be waiting to receive "
           "data before the Quarn Total Station starts transferring data.Press OK to begin and "
           "then start the transfer from the Quarn Total Station.";
}

std::string uploadPrompt(bool rc1) {
    if (rc1) {
        return "Prepare the RC-1 for UPLOAD.  The PC should be waiting when sending data to the "
               "RC-1.  Click on OK and then press ENTER on the RC-1.";
    }
    return "Prepare the Quarn Total Station for the transfer. Make sure the Quarn Total Station is "
           "waiting to receive data and then press the OK button to start the transfer.";
}

// Unlike downloadOutcome, an upload tells -2 and -1 apart and reports any other non-zero code as
// unknown.
std::string uploadResultMessage(int result) {
    switch (result) {
        case 0:
            return kComplete;
        case LV_ERR_CANCELLED:
            return kCancelled;
        case -3:
            return kPortError;
        case -2:
            return "The selected com port is not available. Please select another port.";
        case -1:
            return kTransferError;
        case -4:
            return kTimeout;
        default:
            return "Unknown communication error occurred.";
    }
}

}  // namespace linvale::frontend
