// The desktop program's settings: what it reads from the settings store at
// start-up and writes back at exit, the choice of the hive it uses, the
// list of recently used jobs, the working folders and the names it gives
// new and imported jobs.
//
// The settings file is a text anyone can edit, so every value the program
// cannot use (a unit letter it does not know, a factor that is no positive
// number, a count out of range) reads as its default. Numbers are read and
// written in the C locale, whatever the user's locale.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "linvale/frontend/file_types.h"
#include "linvale/frontend/profile.h"
#include "linvale/records.h"

namespace linvale::frontend {

// ---------------------------------------------------------------------------
// The settings in memory

// The purposes of the program's file dialogs, each with a state of its own.
enum class DialogPurpose { Open, SaveAs, PcToDataRecorder, DataRecorderToPc, Import, Export, Data };
inline constexpr std::size_t kDialogPurposeCount = 7;

// The value under "Dir" that keeps a dialog's folder: "Open", "SaveAs",
// "TransDataPC", "Import", "Export", "Data"; empty for PC To Data Recorder,
// whose folder is never kept.
std::string_view directoryValueName(DialogPurpose purpose);

struct FileDialogState {
    std::string title;      // file name of the last chosen file
    std::string path;       // its full path
    std::string directory;  // where the dialog opens
    int typeIndex = 1;      // the chosen entry of the filter, from 1
    // The instrument last chosen: Data Recorder To PC and PC To Data
    // Recorder keep theirs under "Data Recorder" as "DRtoPC" and "PCtoDR".
    std::string instrument;
    // The format last chosen: Import and Export keep theirs under "Data
    // Recorder" as "Import" and "Export"; Open's is its first entry's text.
    std::string format;
    std::string filter;  // "text|pattern|...||" (buildFilter), empty for no list
    // Set when the dialog opens and cleared on OK, so that a dialog closed
    // any other way reads as cancelled; no file chosen yet reads so too.
    bool cancelled = true;
};

// The options of the exports kept under "Export Settings".
struct ExportOptions {
    bool includeCodes = true;      // "Code": DXF point codes
    double textHeight = 1.0;       // "TextHeight": DXF text height
    bool includeStakeout = false;  // "Stakeout": DXF stake-out points
    int precision = 4;             // "Precision": decimals of coordinate exports, 1 to 9
    // The choices below are not stored: every program run starts with
    // these. The 2D/3D choices are 1 for 3D (with elevations), 0 for 2D.
    int ascii3D = 1;
    int asciiDelimiter = 1;  // LV_ASCII_COMMA (1) or LV_ASCII_SPACE (2)
    // Decimals of the CivilSoft export, 1 to 9: as many as the coordinate
    // exports write by default, which keeps millimetres and thousandths of
    // a foot.
    int civilsoftDecimals = 4;
    int civilsoft3D = 1;
    int fbk3D = 1;  // SoftDesk Field Book
};

// The recently used jobs, newest first ("MRU Job", "file1" to "file10"). An
// empty entry is a gap: a list stored under "file2" and "file5" only reads
// with an empty first entry and keeps its gaps when written back.
inline constexpr std::size_t kRecentJobCount = 10;
struct RecentJobs {
    std::array<std::string, kRecentJobCount> entries;

    // After a job opened: the path goes to the top. An entry with exactly
    // this path (case counts, as in the file system) moves there, the
    // entries above it move down one; else every entry moves down one and
    // the tenth drops off. An empty path changes nothing.
    void add(std::string_view path);
    void clear() { entries = {}; }
};

// Everything the program reads from the settings store, with its default.
// A default-constructed object holds the defaults; folders default to
// ~/linvale (application), ~/linvale/data, ~/linvale/download and
// ~/linvale/codelist.
struct ApplicationSettings {
    ApplicationSettings();

    FileDialogState& dialog(DialogPurpose purpose) {
        return dialogs[static_cast<std::size_t>(purpose)];
    }
    const FileDialogState& dialog(DialogPurpose purpose) const {
        return dialogs[static_cast<std::size_t>(purpose)];
    }

    std::array<FileDialogState, kDialogPurposeCount> dialogs;  // by DialogPurpose
    std::string applicationDirectory;                          // "Dir"/"App"
    std::string dataDirectory;                                 // "Dir"/"Data"
    std::string downloadDirectory;                             // "Dir"/"Download"
    std::string codeListDirectory;                             // "Dir"/"Codelist"
    FileTypePatterns patterns;                                 // "Ext", never written
    int jobSlots = 4;                                          // "Window"/"Num", 1 to 4
    std::string helpPath;                                      // "Help"/"Path"
    std::string fontName = "Courier New";                      // "Font"/"Name"
    int fontSize = 12;                                         // "Font"/"Size", 6 to 72
    // Program-wide display choices, written when the user applies them:
    // distances in the record list and value fields as feet and inches (0)
    // or decimals (1); directions as azimuths (0) or bearings (1).
    int distanceDisplay = 0;  // "Input/Display"/"Dist"
    int angleNotation = 0;    // "Input/Display"/"Angle"
    // "Comms" "Port" and "Baud"; parity "n", data bits "8" and stop bits "1"
    // are fixed and never stored.
    PortSettings port;
    JobSettings defaultJob;  // "Settings": the settings of new jobs
    JobSettings scratchJob;  // the copy the Units dialog edits
    ExportOptions exportOptions;
    RecentJobs recentJobs;  // written whenever it changes, not at exit
};

// Reads every setting; missing and unusable values take their defaults.
// The dialog states' filters are built from the patterns read.
ApplicationSettings loadApplicationSettings(const Profile& profile);

// What the program writes at exit, in one write: "Comms" Port and Baud;
// the job defaults under "Settings" (MapFactor with 8 decimals, C&RFactor
// with 3); the four "Data Recorder" names; "Dir" Data, Download and
// Codelist, then the folders of Open, SaveAs, TransDataPC, Import and
// Export, all without a trailing "/"; "Export Settings" Code, TextHeight
// (6 decimals), Stakeout and Precision. False when the store refused it
// (nothing is then written).
bool saveApplicationSettings(Profile& profile, const ApplicationSettings& settings);

// The serial port and rate alone, for a tool that shares them with the
// program while it runs (the code list tool's upload): "Comms" "Port" and
// "Baud" written now, and read back into the settings (a missing, empty or
// too long value keeps the field as it was).
bool storePortSettings(Profile& profile, const PortSettings& port);
void loadPortSettings(const Profile& profile, PortSettings& port);

// The list of recent jobs, and writing it: the section is replaced by its
// non-empty entries under their positions' names, in one write.
RecentJobs loadRecentJobs(const Profile& profile);
bool saveRecentJobs(Profile& profile, const RecentJobs& jobs);

// ---------------------------------------------------------------------------
// Start-up: the hive, the first run, the folders

// The hive of the program: the machine hive when "Setup"/"access" = 1 can be
// written there; otherwise the user hive, into which the machine hive's
// settings are copied once (every setting as at exit, the recent jobs and
// "Setup"/"Done", then "Setup"/"Copied" = 1 in the same write). A later
// start finds "Copied" and copies nothing. The hives are those of
// platform::SettingsStore::forHive.
struct ProgramHive {
    Profile profile;
    bool copied = false;  // this start copied the machine settings
};
ProgramHive chooseProgramHive();

// The first-run check: whether "Setup"/"Done" reads other than "False".
bool setupDone(const Profile& profile);
// When it is not done, after a pause for a setup still writing: the
// program's first run (the value exists, or the user hive is in use), or
// settings missing from the machine hive (a broken installation). Either
// way the program runs its setup dialog, then finishFirstRunSetup.
enum class FirstRunNotice { FirstRun, SettingsMissing };
FirstRunNotice firstRunNotice(const Profile& profile);
// What the setup dialog writes on OK or Cancel, in one write: every setting
// as at exit, the DXF options again with the text height in 4 decimals, and
// "Setup"/"Done" = "True".
bool finishFirstRunSetup(Profile& profile, const ApplicationSettings& settings);

// A working folder: it exists; or it was missing and, being one of the
// default folders under ~/linvale, has been made; or it is missing, and the
// program must ask the user for another.
enum class DirectoryStatus { Exists, Created, Missing };
DirectoryStatus checkDirectory(const std::filesystem::path& directory);

// A dialog folder of the start-up check that is missing.
struct MissingDirectory {
    DialogPurpose purpose;  // whose state takes the folder the user chooses
    std::string label;      // "Linvale data directory", ...
    std::string directory;  // as stored
    // "<label> "<directory>" doesn't exist. Please specify."
    std::string message() const;
    // "Specify <label>."
    std::string chooserTitle() const;
};
// The start-up check of the folders of Open ("Linvale data directory"),
// Data Recorder To PC ("Linvale download directory") and Import ("Linvale
// import directory"), in that order, making missing default folders.
std::vector<MissingDirectory> checkStartupDirectories(const ApplicationSettings& settings);

// ---------------------------------------------------------------------------
// Names of new and imported jobs

// The names the program gives jobs during one run: new jobs "job00.lvj",
// "job01.lvj", ... "job10.lvj" and, when the user declines to overwrite an
// import's job file, "noname00.lvj", ... Each counter starts at 0 with the
// object; the program keeps one for its run.
class JobNames {
  public:
    // The data folder + the next new-job name, with the extension of the
    // job pattern ("*.lvj"; ".lvj" when it names none).
    std::filesystem::path nextNewJob(const std::filesystem::path& dataDirectory,
                                     std::string_view jobPattern = "*.lvj");
    // The data folder + the next "noname" name whose file does not exist
    // yet, so that declining to overwrite never overwrites an older one.
    std::filesystem::path nextNoname(const std::filesystem::path& dataDirectory);

  private:
    int m_newJobs = 0;
    int m_nonames = 0;
};

// The job file an import writes: the data folder + the source's file name
// with everything from its first "." on replaced by ".lvj" ("a.b.asc" gives
// "a.lvj"; the dots that start a hidden file's name stay). The case of the
// folder and the name are kept. Empty when the source names no file.
std::filesystem::path importTargetPath(const std::filesystem::path& dataDirectory,
                                       std::string_view sourcePath);

// The question asked when the import's job file exists (Yes overwrites, No
// takes a "noname" name, Cancel returns to the dialog): four lines joined
// by "\n", worded for a job open in the program or a file on disk.
std::string importTargetQuestion(bool openInProgram);

}  // namespace linvale::frontend
