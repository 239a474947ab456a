// The program's command ids and the texts of its string table, by id, in one
// place. Command ids name the menu entries and toolbar buttons; the texts are
// shown exactly as they stand.
#pragma once

#include "linvale/frontend/texts.h"

namespace linvale::app {

// The names of the undo steps, after "Undo " and "Redo " in the Edit menu.
namespace step {
// The same names in namespace command are int ids, so the namespace decides whether a name means
// these words or a command id.
inline constexpr const char* kDeleteRecord = "Delete Record";
inline constexpr const char* kUndeleteRecord = "Undelete Record";
inline constexpr const char* kInsertRecord = "Insert Record";
inline constexpr const char* kAppendRecord = "Append Record";
inline constexpr const char* kReplace = "Replace";
inline constexpr const char* kReplaceAll = "Replace All";
}  // namespace step

// A text of the string table: its id and its words.
using Text = frontend::Text;

namespace command {
// The numbering has gaps, with nothing at 32781 or 32789, so an id cannot be worked out from its
// neighbours.
inline constexpr int kImportJob = 32772;
inline constexpr int kExportJob = 32773;
inline constexpr int kDeleteRecord = 32774;
inline constexpr int kUndeleteRecord = 32775;
inline constexpr int kInsertRecord = 32776;
inline constexpr int kAppendRecord = 32777;
inline constexpr int kRecorderToPc = 32778;
inline constexpr int kPcToRecorder = 32779;
inline constexpr int kCommSettings = 32780;
inline constexpr int kJobSettings = 32782;
inline constexpr int kProperties = 32783;
inline constexpr int kNewJob = 32784;
inline constexpr int kOpenJob = 32785;
inline constexpr int kSaveJob = 32786;
inline constexpr int kSaveJobAs = 32787;
inline constexpr int kHelpContents = 32788;
inline constexpr int kCalculate = 32790;
inline constexpr int kViewReprocessLog = 32791;
inline constexpr int kPrintReport = 32792;
inline constexpr int kExit = 32793;
inline constexpr int kViewExportLog = 32798;
inline constexpr int kCodeListTool = 32799;
inline constexpr int kAsciiSettings = 32800;
inline constexpr int kDxfSettings = 32801;
inline constexpr int kCivilSoftSettings = 32802;
inline constexpr int kPointDirectionDistance = 32805;
inline constexpr int kPointToPointInverse = 32806;
inline constexpr int kIntersection = 32807;
inline constexpr int kFindReplace = 32808;
inline constexpr int kFbkSettings = 32815;
// This id and those of Print Preview, Arrange Icons and About lie in a separate, higher range than
// the other commands.
inline constexpr int kPageSetup = 57605;
// File > Export Report as PDF...: the report of the active job as a PDF file.
inline constexpr int kExportReportPdf = 32850;
// Plan View follows Export Report as PDF, at 32851.
inline constexpr int kPlanView = 32851;
inline constexpr int kPrintPreview = 57609;
inline constexpr int kArrangeIcons = 57649;
inline constexpr int kAbout = 57664;
}  // namespace command

namespace text {
// Each text pairs a string-table id with its words; since the words are shown unchanged, any
// spacing and punctuation inside them appear exactly as written.
inline constexpr Text kAlreadyRunning{61217, "Application is already running."};
// The two spaces after the first sentence are shown as they stand.
inline constexpr Text kFirstRun{61218,
                                "Linvale has detected that it is running for the first time.  "
                                "Linvale will now run the setup program."};
inline constexpr Text kMissingIni{59408,
                                  "Linvale is missing the LINVALE.INI file. Please reinstall "
                                  "Linvale."};
inline constexpr Text kTooManyJobs{61220,
                                   "Too many jobs open. Close one or more jobs and try again."};
// Ends in a dash and a space, so a name can follow it.
inline constexpr Text kBrowser{61249, "Browser - "};
inline constexpr Text kEditor{61250, "Editor - "};
inline constexpr Text kOpening{61252, "Opening..."};
inline constexpr Text kOpenStatus{61253, "Open Status"};
inline constexpr Text kNoData{61340, "There is no data in file. Closing the file."};
inline constexpr Text kErrorOpening{61339, "Error opening file."};
// The newline is followed by a space, so the second line starts one space in.
inline constexpr Text kFileNotFound{61370,
                                    "File not found.\n Please verify the correct file name "
                                    "was given."};
inline constexpr Text kInvalidFileName{61379, "Invalid file name."};
inline constexpr Text kOverwrite{61380, "File already exists. Do you wish to overwrite?"};
inline constexpr Text kCalculatingCoordinates{61383, "Calculating Coordinates..."};
inline constexpr Text kCalculationStatus{61384, "Calculation Status"};
inline constexpr Text kErrorCalculating{61385, "Error calculating data."};
inline constexpr Text kErrorSaving{61386, "Error saving file."};
inline constexpr Text kExportComplete{61387, "Export complete."};
// This and the next text differ only in the last word, exporting versus transmitting, and keep
// separate ids.
inline constexpr Text kRecalculateBeforeExport{
    61388,
    "Data in the job has changed. The coordinates for the job will have to be recalculated "
    "before exporting."};
inline constexpr Text kRecalculateBeforeUpload{
    61389,
    "Data in the job has changed. The coordinates for the job will have to be recalculated "
    "before transmitting."};
// Ends with a space so a name can be appended; kAlreadyOpen begins with a space so it can follow
// one.
inline constexpr Text kWishToSave{61390, "Do you wish to save "};
inline constexpr Text kAlreadyOpen{61391, " is already open. Can not export to an open file."};
// kTargetOpen with kTargetOpenYes, and kTargetExists with kTargetExistsYes, pair a statement with
// its Yes answer; kTargetNo and kTargetCancel give the No and Cancel answers.
inline constexpr Text kTargetOpen{61416,
                                  "The Linvale file for the selected import file is currently "
                                  "open."};
inline constexpr Text kTargetOpenYes{61417,
                                     "Select 'Yes' to close and overwrite the Linvale file."};
inline constexpr Text kTargetExists{61412,
                                    "The Linvale file for the selected import file already "
                                    "exists."};
inline constexpr Text kTargetExistsYes{61413, "Select 'Yes' to overwrite the Linvale file."};
inline constexpr Text kTargetNo{61414,
                                "Select 'No' and Linvale will generate a new name for the file."};
inline constexpr Text kTargetCancel{61415, "Select 'Cancel' to abort."};
inline constexpr Text kTransferStatus{61403, "Transfer Status"};
inline constexpr Text kDownloadTitle{61419, "Transfer Data Recorder to PC"};
inline constexpr Text kImporting{61422, "Importing..."};
inline constexpr Text kUploading{61424, "Uploading the data..."};
inline constexpr Text kDownloading{61425, "Downloading the data..."};
inline constexpr Text kExporting{61423, "Exporting..."};
inline constexpr Text kSaving{61426, "Saving..."};
inline constexpr Text kCreatedOn{61429, "Created on "};
inline constexpr Text kOpeningNewJob{61431, "Opening new job..."};
inline constexpr Text kSettingsFor{61366, "Settings for "};
// From here on every text has id 0, so their ids do not tell them apart from one another.
inline constexpr Text kDisplayChoicesNotStored{
    0, "The display choices could not be written to the settings."};
inline constexpr Text kPortNotStored{
    0, "The serial port could not be written to the settings: the code list tool may not use it."};
// The %d takes the count of invalid records: a count of 3 gives "Found 3 invalid record(s) in the
// ASCII file."
inline constexpr Text kInvalidRecords{
    0,
    "Found %d invalid record(s) in the ASCII file. They are imported as deleted comment "
    "records."};
inline constexpr Text kFileDoesNotExist{0, "File \"%s\" does not exist."};
// Takes two strings in order, the first shown bare and the second in quotes; kSpecifyDirectory
// below takes one string.
inline constexpr Text kDirectoryMissing{0, "%s \"%s\" doesn't exist. Please specify."};
inline constexpr Text kSpecifyDirectory{0, "Specify %s."};
inline constexpr Text kPrintPreviewOpen{0, "Please close Print Preview first."};
inline constexpr Text kCaptureIsJob{
    0, "The received data and the job cannot be the same file. Please choose another job name."};
// The 128-character limit is stated in these words only; nothing here enforces it.
inline constexpr Text kTransferPathsTooLong{
    0, "The file names of a transfer hold at most 128 characters. Please choose a shorter path."};
inline constexpr Text kNotAvailable{0, "This format is not available in this version of Linvale."};
}  // namespace text

}  // namespace linvale::app
