// What the program makes of a transfer's result: the message of each result
// code of a download (Data Recorder To PC) and of an upload (PC To Data
// Recorder), and what happens to the files a download received. The
// program's transfer dialogs and linvale-cli's download and upload read the
// same tables.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace linvale::frontend {

// What becomes of the received job: opened, or discarded (its job file
// deleted and its slot freed; the capture file stays while it holds what
// arrived), or the user is asked which.
enum class ReceivedData {
    Open,       // calculate the received job and open it
    AskToSave,  // ask kSaveReceivedQuestion: Yes opens the job, No discards
    Discard,    // discardReceivedData
};

struct DownloadOutcome {
    bool completed = false;  // the transfer ended normally (result 0)
    std::string message;     // what the program shows, caption "Linvale"
    ReceivedData received = ReceivedData::Discard;
};

inline constexpr std::string_view kSaveReceivedQuestion = "Do you wish to save the received data?";

// For the result of StartDownload (or LinvaleDll_StartFamilyDownload) and
// the records it stored:
//   0 with records    "Transfer complete."  Open
//   0 without         "Download contained no data."  Discard
//   -7 (cancelled)    "Transfer cancelled."  AskToSave with records, else Discard
//   -4 (time-out)     "Transfer timeout."  likewise
//   -3                "Error opening com port. Make sure the correct port is selected."  Discard
//   any other         "Error during transfer."  Discard
DownloadOutcome downloadOutcome(int result, int records);

// Deletes the job file where it exists and empties job slot `slot`. The
// capture file goes only when it holds nothing: what arrived is never lost
// with it. True when the capture file is kept (keptCaptureMessage says
// where).
bool discardReceivedData(const std::filesystem::path& captureFile,
                         const std::filesystem::path& jobFile, int slot);
std::string keptCaptureMessage(const std::filesystem::path& captureFile);

// The question before a download starts: the RC-1 (file type LV_FILE_RC1)
// is made ready one way, the total stations another.
std::string downloadPrompt(int fileType);
// The question before an upload starts, for the RC-1 or a total station.
std::string uploadPrompt(bool rc1);

// The message of StartUpload's result: 0 "Transfer complete.", -7
// "Transfer cancelled.", -3 "Error opening com port. Make sure the correct
// port is selected.", -2 "The selected com port is not available. Please
// select another port.", -1 "Error during transfer.", -4 "Transfer
// timeout.", any other "Unknown communication error occurred.".
std::string uploadResultMessage(int result);

}  // namespace linvale::frontend
