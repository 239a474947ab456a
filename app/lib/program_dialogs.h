// The dialogs the program's commands run, behind one interface: the program
// shows real windows (QtDialogs), tests answer from a script. Message boxes
// go through the user-interface host of the platform layer instead.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "file_dialogs.h"
#include "job_slots.h"
#include "linvale/frontend/app_settings.h"
#include "linvale/frontend/ascii_fields.h"
#include "linvale/frontend/profile.h"
#include "linvale/frontend/report.h"
#include "linvale/records.h"
#include "record_insertion.h"

namespace linvale::app {

class ReportDialogs;

// What an operation inside the operation status window can use: the window
// (for the core library's progress and dialogs), its status line and Cancel.
class OperationContext {
  public:
    virtual ~OperationContext() = default;
    virtual LvWindow* window() = 0;
    virtual void setStatus(const QString& text) = 0;
    virtual bool cancelled() const = 0;
};

// A file dialog to run: its purpose, caption, list of types, folder, the
// type chosen last and a proposed name.
struct FileRequest {
    FileDialogPurpose purpose = FileDialogPurpose::Open;
    QString caption;
    std::vector<FileTypeEntry> types;
    QString directory;
    int typeIndex = 1;
    QString proposedName;
    // Import Job: the scratch settings its "Units..." edits.
    JobSettings* importSettings = nullptr;
    // Export Job: whether records are selected (the "Selection" range).
    bool selectionAvailable = false;
    // Import Job's "Settings..." (enabled with importSettings): the job
    // settings sheet titled "Settings" on a copy of *importSettings, copied
    // back only when the sheet is confirmed. Its Input/Display page edits
    // the display choices of `program` (when given with `profile`): confirmed
    // choices are written to `profile` ("Input/Display" "Dist" and "Angle") and
    // `displayChanged` (when set) is called so that the views show them.
    // Import and Export Job's "Options..." (enabled with `program` and
    // `profile`, for the formats that have options): the field format
    // dialog (ASCII Coordinate; it stores the definition through `profile`)
    // or the export's option dialog on program->exportOptions.
    frontend::ApplicationSettings* program = nullptr;
    frontend::Profile* profile = nullptr;
    int coordOrder = 0;  // the active job's, for the field format dialog
    std::function<void()> displayChanged;
    // Data Recorder To PC: the recorders, the one chosen last and its format
    // (`types` and `typeIndex` are that recorder's formats); "Comm..." runs
    // `comm`. "Units..." and "Settings..." work on importSettings as in
    // Import Job.
    std::vector<RecorderEntry> recorders;
    int recorderIndex = 0;
    QString recorderFormat;
    std::function<void()> comm;
};

struct FileChoice {
    std::string path;
    std::string title;
    int typeIndex = 1;
    bool selectionOnly = false;
    int recorderIndex = 0;  // Data Recorder To PC, from 0
};

enum class StartupChoice { None, RecorderToPc, OpenJob, RecentJob, ImportJob, NewJob };
struct StartupAnswer {
    StartupChoice choice = StartupChoice::None;
    std::string recentJob;
};

class ProgramDialogs {
  public:
    virtual ~ProgramDialogs() = default;

    // A file dialog; nothing when it was cancelled.
    virtual std::optional<FileChoice> chooseFile(const FileRequest& request) = 0;
    // The Units dialog on `scratch`; true on OK (the scratch then holds the
    // choice).
    virtual bool units(JobSettings& scratch) = 0;
    // The Communications Settings dialog; true on OK.
    virtual bool commSettings(std::string& port, std::string& baud) = 0;
    // The code list tool over the code list directory, until it closes.
    virtual void codeListTool(const std::string& directory) = 0;
    // PC To Data Recorder: the chosen entry of `entries` (`chosen`
    // preselected), or nothing on Cancel. "Comm..." runs `comm`; "Options"
    // runs `options` for the entries `hasOptions` names.
    virtual std::optional<std::string> pcToRecorder(
        const std::vector<std::string>& entries, const std::string& chosen,
        const std::function<void()>& comm,
        const std::function<bool(const std::string&)>& hasOptions,
        const std::function<void(const std::string&)>& options) = 0;
    // The first-run setup: its buttons "Set Units...", "Set Export...",
    // "Set Comm..." and "Set Misc..." run these; it closes on OK or Cancel
    // (the caller then writes the settings either way).
    virtual void firstRunSetup(const std::function<void()>& units,
                               const std::function<void()>& exportOptions,
                               const std::function<void()>& comm,
                               const std::function<void()>& misc) = 0;
    // The start-up choice, with the recent jobs whose files exist; `clear`
    // empties the stored list; `transferAvailable` tells whether Data
    // Recorder To PC can run.
    virtual StartupAnswer startupChoice(const QStringList& recentJobs,
                                        const std::function<void()>& clear,
                                        bool transferAvailable) = 0;
    // A folder chooser titled `title`, starting at `current`.
    virtual std::optional<std::string> chooseFolder(const std::string& title,
                                                    const std::string& current) = 0;
    // The compatibility warning of an export: true to go on ("Continue").
    virtual bool compatibilityWarning(const std::vector<std::string>& lines) = 0;
    virtual void jobSummary(const JobSlot& slot) = 0;
    // Runs `operation` inside the operation status window and gives its
    // result.
    virtual int runOperation(const QString& caption, bool cancellable,
                             const std::function<int(OperationContext&)>& operation) = 0;
    // Runs `operation` inside the please-wait window.
    virtual int runPleaseWait(const QString& caption, const QString& line,
                              const std::function<int()>& operation) = 0;
    // Opens a text file (a log) in the system's editor; false when nothing
    // could be started.
    virtual bool openTextFile(const std::string& path) = 0;
    // Insert Record and Append Record: the type chooser titled after `mode`
    // and the record entry dialog, for a job whose coordinates are in
    // `coordOrder`; every complete record the user enters goes to `insert`.
    // Returns when the user closes the chooser.
    virtual void enterRecords(frontend::InsertMode mode, int coordOrder,
                              const ValueFormatSource* format, const RecordInserter& insert) = 0;

    // ---- Settings dialogs. Each edits what it is given only when the user
    // confirms it (true); Cancel leaves everything as it was (false).

    // The job settings sheet titled `title` (kSettingsFor + the job's file
    // title, kSettingsTitle, kMiscellaneousSettingsTitle) with its pages
    // Adjustment, Misc and Input/Display: the corrections and conventions of
    // `scratch` and the program's display choices `distanceDisplay` (0
    // feet-inch, 1 decimals) and `angleNotation` (0 azimuth, 1 bearing).
    // The caller writes confirmed display choices to the settings
    // ("Input/Display") and compares the scratch with what it had
    // (frontend::jobSettingsChanged) before taking it.
    virtual bool jobSettings(const QString& title, JobSettings& scratch, int& distanceDisplay,
                             int& angleNotation) = 0;
    // "Export Options...": the DXF options and the ASCII export's 2D/3D,
    // delimiter and decimal places.
    virtual bool exportOptions(frontend::ExportOptions& options) = 0;
    // The ASCII field format dialog of `mode`. It reads the definition from
    // `profile` (the plain upload's from `coordOrder`) and on OK stores it
    // there itself, in the export mode with its decimal places as
    // options.precision (frontend::storeFieldFormat).
    virtual bool fieldFormat(frontend::FieldMode mode, frontend::Profile& profile,
                             frontend::ExportOptions& options, int coordOrder) = 0;
    // The option dialogs of the DXF export (codes, stake-out, text height),
    // the CivilSoft export (2D/3D, decimals) and the SoftDesk Field Book
    // export (2D/3D).
    virtual bool dxfOptions(frontend::ExportOptions& options) = 0;
    virtual bool civilsoftOptions(frontend::ExportOptions& options) = 0;
    virtual bool fbkOptions(frontend::ExportOptions& options) = 0;

    // ---- Printing.

    // Page Setup on the program's print setup, written through `profile`
    // when it closes; true when it was closed with Close.
    virtual bool pageSetup(frontend::Profile& profile, frontend::PrintSetup& setup) = 0;
    // The windows of Print Report, Print Preview and Export Report as PDF.
    virtual ReportDialogs& reportDialogs() = 0;
};

}  // namespace linvale::app
