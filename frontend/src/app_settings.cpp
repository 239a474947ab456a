/*
 * Builds, loads and stores the program's settings through a Profile, keyed by section and value
 * name ("Dir", "Comms", "Settings", "Data Recorder", "Export Settings", "MRU Job", "Setup").
 * ApplicationSettings starts from defaults under the user's linvale folder, and
 * loadApplicationSettings lays stored values over them, passing each current value as the
 * fallback. Writing goes the other way: exitUpdates and recentJobsUpdate turn the settings into
 * one KeyUpdate per section, and each save hands them to a single profile.update.
 * chooseProgramHive picks the machine hive when it can be written, else the user hive after a
 * one-time copy. Startup directory checks, new job names and import target names complete the
 * file.
 */
#include "linvale/frontend/app_settings.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

#include "linvale/platform/paths.h"
#include "linvale/platform/text.h"
#include "stored_number.h"

namespace linvale::frontend {

namespace fs = std::filesystem;
using platform::KeyUpdate;
using platform::NamedValue;
using platform::RegistryValue;

namespace {

constexpr std::string_view kSetupSection = "Setup";
constexpr std::string_view kRecentSection = "MRU Job";
// setupDone compares against this text, so a missing "Done" value reads as not done.
constexpr std::string_view kNotDone = "False";
constexpr std::size_t kMaxText = 1024;  // longer stored texts read as missing
// The fallback extension when a job pattern yields none; noname files and import targets always
// use it.
constexpr std::string_view kJobExtension = ".lvj";

// Bounds for the stored "Window" "Num" value: a stored 9 loads as 4, a stored 0 as 1.
constexpr int kMinJobSlots = 1;
constexpr int kMaxJobSlots = 4;
// A stored font size of 100 loads as 72, and 2 loads as 6.
constexpr int kMinFontSize = 6;
constexpr int kMaxFontSize = 72;

// An empty value name means the purpose has no folder of its own in the store (PcToDataRecorder).
// Loading skips it and directoryValueName returns an empty name.
struct DialogFolder {
    DialogPurpose purpose;
    std::string_view valueName;  // under "Dir"
};
// In the order the program reads them.
constexpr DialogFolder kDialogFolders[] = {
    {DialogPurpose::Open, "Open"},         {DialogPurpose::SaveAs, "SaveAs"},
    {DialogPurpose::PcToDataRecorder, ""}, {DialogPurpose::DataRecorderToPc, "TransDataPC"},
    {DialogPurpose::Import, "Import"},     {DialogPurpose::Export, "Export"},
    {DialogPurpose::Data, "Data"},
};

// The folders the program makes itself when they are missing.
fs::path linvaleHome() {
    // The base of every default folder; checkDirectory creates only this folder and the subfolders
    // listed below it.
    return platform::homeDirectory() / "linvale";
}
const char* const kDefaultSubfolders[] = {"data", "download", "codelist"};

// Index 0 gives "file1", so stored names count from one.
std::string recentValueName(std::size_t index) {
    return "file" + std::to_string(index + 1);
}

// Keeps a lone "/" so the root is not emptied; "a//" becomes "a".
std::string withoutTrailingSlashes(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

// Falls back to the set's first letter, so an unknown distance unit 'X' is written as 'F'.
char knownLetter(char letter, std::string_view letters) {
    return letters.find(letter) != std::string_view::npos && letter != '\0' ? letter
                                                                            : letters.front();
}

// Collects the values of one section for a single write. A text the file
// cannot hold on one line (a folder name with a line break) is left out, so
// that it keeps its old value instead of refusing every other value with it.
class SectionWrite {
  public:
    // The replace flag is passed to the store unchanged; only the recent-jobs section sets it.
    explicit SectionWrite(std::string_view section, bool replace = false) {
        m_update.key = std::string(section);
        m_update.replace = replace;
    }
    SectionWrite& text(std::string_view name, std::string_view value) {
        // The explicit length 3 is needed: without it the view would end at the literal's embedded
        // NUL and never look for '\0'.
        if (value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos) {
            RegistryValue stored;
            stored.text = std::string(value);
            m_update.values.push_back(NamedValue{std::string(name), std::move(stored)});
        }
        return *this;
    }
    SectionWrite& number(std::string_view name, std::int32_t value) {
        RegistryValue stored;
        stored.type = RegistryValue::Type::Dword;
        // The cast keeps the bit pattern, so -1 is stored as 0xFFFFFFFF.
        stored.number = static_cast<std::uint32_t>(value);
        m_update.values.push_back(NamedValue{std::string(name), std::move(stored)});
        return *this;
    }
    // Moves the update out; the builder is not used after this.
    KeyUpdate done() { return std::move(m_update); }

  private:
    KeyUpdate m_update;
};

// Only Port and Baud are written; parity, data bits and stop bits stay at their defaults, and
// loadPortSettings reads back the same two values.
KeyUpdate portUpdate(const PortSettings& port) {
    return SectionWrite("Comms")
        .text("Port", platform::fieldText(port.port))
        .text("Baud", platform::fieldText(port.baud))
        .done();
}

// The sections come in a fixed order: Comms, Settings, Data Recorder, Dir, Export Settings. Recent
// jobs are left to recentJobsUpdate.
std::vector<KeyUpdate> exitUpdates(const ApplicationSettings& s) {
    using P = DialogPurpose;
    std::vector<KeyUpdate> updates;
    updates.push_back(portUpdate(s.port));
    const JobSettings& job = s.defaultJob;
    updates.push_back(SectionWrite("Settings")
                          .text("Distance", std::string(1, knownLetter(job.dist_unit, "FMN")))
                          .text("Angle", std::string(1, knownLetter(job.angle_unit, "DGML")))
                          .number("VA", job.zero_va)
                          .number("MapOn", job.scale_adjust)
                          .text("MapFactor", platform::fixed(job.scale_factor, 8))
                          .number("C&ROn", job.cr_adjust)
                          .text("C&RFactor", platform::fixed(job.cr_coefficient, 3))
                          .number("SeaOn", job.sea_level_adjust)
                          .number("CoordOrder", job.coord_order)
                          .number("HA", job.ha_raw_data)
                          .number("Azimuth", job.zero_azimuth)
                          .done());
    updates.push_back(SectionWrite("Data Recorder")
                          .text("DRtoPC", s.dialog(P::DataRecorderToPc).instrument)
                          .text("PCtoDR", s.dialog(P::PcToDataRecorder).instrument)
                          .text("Import", s.dialog(P::Import).format)
                          .text("Export", s.dialog(P::Export).format)
                          .done());
    // "Data" is written from dataDirectory, not from dialog(Data).directory. The load reads that
    // one value into both.
    SectionWrite dirs("Dir");
    dirs.text("Data", withoutTrailingSlashes(s.dataDirectory))
        .text("Download", withoutTrailingSlashes(s.downloadDirectory))
        .text("Codelist", withoutTrailingSlashes(s.codeListDirectory));
    // PcToDataRecorder has no value name, and Data is covered by the "Data" value above, so
    // neither is written here.
    for (const P purpose : {P::Open, P::SaveAs, P::DataRecorderToPc, P::Import, P::Export}) {
        dirs.text(directoryValueName(purpose), withoutTrailingSlashes(s.dialog(purpose).directory));
    }
    updates.push_back(dirs.done());
    const ExportOptions& e = s.exportOptions;
    // TextHeight is written with 6 decimals here, while finishFirstRunSetup writes it with 4.
    updates.push_back(SectionWrite("Export Settings")
                          .number("Code", e.includeCodes ? 1 : 0)
                          .text("TextHeight", platform::fixed(e.textHeight, 6))
                          .number("Stakeout", e.includeStakeout ? 1 : 0)
                          .number("Precision", e.precision)
                          .done());
    return updates;
}

// Empty entries are skipped but the others keep their index names: entries a, empty, c write file1
// and file3.
KeyUpdate recentJobsUpdate(const RecentJobs& jobs) {
    SectionWrite section(kRecentSection, true);
    for (std::size_t i = 0; i < jobs.entries.size(); ++i) {
        if (!jobs.entries[i].empty()) {
            section.text(recentValueName(i), jobs.entries[i]);
        }
    }
    return section.done();
}

// Must run after patterns change, since each filter is built from them; SaveAs, PcToDataRecorder
// and Data get no filter.
void buildFilters(ApplicationSettings& s) {
    s.dialog(DialogPurpose::Open).filter = buildFilter(DialogFilter::OpenJob, s.patterns);
    s.dialog(DialogPurpose::Import).filter = buildFilter(DialogFilter::ImportJob, s.patterns);
    s.dialog(DialogPurpose::Export).filter = buildFilter(DialogFilter::ExportJob, s.patterns);
    s.dialog(DialogPurpose::DataRecorderToPc).filter =
        buildFilter(DialogFilter::DataRecorderToPc, s.patterns);
}

// The store's value of a port field when it is not empty and the whole of it
// fits (a cut device path would name another device); else the default.
void readPortField(const Profile& profile, std::string_view name, char (&field)[7]) {
    // The field's own text is the fallback, so a missing value leaves the field as it was.
    const std::string stored = profile.getString("Comms", name, platform::fieldText(field));
    if (!stored.empty()) {
        static_cast<void>(platform::copyWhole(field, stored));
    }
}

// Copies the machine hive's settings into the user hive unless it was done
// before. One write, so "Copied" is set only together with the copy.
bool copyOnce(const Profile& machine, platform::SettingsStore user) {
    // A missing "Copied" reads as 0, meaning not yet copied.
    const std::string setupKey = std::string(kSettingsRoot) + std::string(kSetupSection);
    if (user.readDword(setupKey, "Copied").value_or(0) != 0) {
        return false;
    }
    // Reading through the normal loader fills anything the machine hive lacks with defaults before
    // it is copied.
    const ApplicationSettings settings = loadApplicationSettings(machine);
    const std::string done = machine.getString(kSetupSection, "Done", kNotDone);
    std::vector<KeyUpdate> updates = exitUpdates(settings);
    updates.push_back(recentJobsUpdate(settings.recentJobs));
    updates.push_back(SectionWrite(kSetupSection).text("Done", done).number("Copied", 1).done());
    // The profile takes over the user store; the result is whether that single update succeeded.
    Profile target(std::move(user), platform::Hive::User);
    return target.update(std::move(updates));
}

}  // namespace

// A linear search of kDialogFolders; a purpose not listed gives an empty name, as PcToDataRecorder
// does.
std::string_view directoryValueName(DialogPurpose purpose) {
    for (const DialogFolder& folder : kDialogFolders) {
        if (folder.purpose == purpose) {
            return folder.valueName;
        }
    }
    return {};
}

// Moves path to the front. A duplicate (exact, case-sensitive match) leaves its old place;
// otherwise the last entry drops off. With a,b,c,d, adding c gives c,a,b,d and adding e gives
// e,a,b,c. entries must not be empty, since end() - 1 is taken.
void RecentJobs::add(std::string_view path) {
    if (path.empty()) {
        return;
    }
    const auto found = std::find(entries.begin(), entries.end(), path);
    const auto last = found != entries.end() ? found : entries.end() - 1;
    std::move_backward(entries.begin(), last, last + 1);
    entries.front() = std::string(path);
}

// These are the values every load starts from; Export and PcToDataRecorder get no default
// directory here.
ApplicationSettings::ApplicationSettings() {
    using P = DialogPurpose;
    const fs::path home = linvaleHome();
    const std::string data = (home / "data").string();
    const std::string download = (home / "download").string();
    dialog(P::Open).directory = data;
    dialog(P::SaveAs).directory = data;
    dialog(P::DataRecorderToPc).directory = download;
    dialog(P::Import).directory = download;
    dialog(P::Data).directory = data;
    applicationDirectory = home.string();
    dataDirectory = data;
    downloadDirectory = download;
    codeListDirectory = (home / "codelist").string();

    dialog(P::Import).format = "VX-C Format";
    dialog(P::Export).format = "VX-C Format";
    dialog(P::DataRecorderToPc).instrument = "VX-C";
    dialog(P::PcToDataRecorder).instrument = "VX-C";
    // The open dialog's format defaults to entry 1 of the open-job filter.
    dialog(P::Open).format = std::string(filterEntryName(DialogFilter::OpenJob, 1));
    patterns = defaultFileTypePatterns();
    buildFilters(*this);

    // The structs are zeroed first, so every field not set below is 0 and the port texts end in
    // NUL.
    std::memset(&port, 0, sizeof port);
    platform::copyField(port.port, "COM1");
    platform::copyField(port.baud, "4800");
    platform::copyField(port.parity, "n");
    platform::copyField(port.dataBits, "8");
    platform::copyField(port.stopBits, "1");

    std::memset(&defaultJob, 0, sizeof defaultJob);
    defaultJob.dist_unit = 'F';
    defaultJob.angle_unit = 'D';
    defaultJob.scale_factor = 1.0;
    defaultJob.cr_adjust = 1;
    defaultJob.cr_coefficient = 0.132;
    // The scratch job starts as a copy of the default job, and the load resets it the same way.
    scratchJob = defaultJob;
}

// Every read passes the current value as its fallback, so a missing or unreadable value keeps the
// constructor's default.
ApplicationSettings loadApplicationSettings(const Profile& profile) {
    ApplicationSettings s;
    for (const DialogFolder& folder : kDialogFolders) {
        if (!folder.valueName.empty()) {
            std::string& directory = s.dialog(folder.purpose).directory;
            directory = profile.getString("Dir", folder.valueName, directory);
        }
    }

    using P = DialogPurpose;
    const auto readName = [&](std::string_view value, std::string& name) {
        name = profile.getString("Data Recorder", value, name);
    };
    readName("Import", s.dialog(P::Import).format);
    readName("Export", s.dialog(P::Export).format);
    readName("DRtoPC", s.dialog(P::DataRecorderToPc).instrument);
    readName("PCtoDR", s.dialog(P::PcToDataRecorder).instrument);

    s.applicationDirectory = profile.getString("Dir", "App", s.applicationDirectory);
    s.dataDirectory = profile.getString("Dir", "Data", s.dataDirectory);
    s.downloadDirectory = profile.getString("Dir", "Download", s.downloadDirectory);
    s.codeListDirectory = profile.getString("Dir", "Codelist", s.codeListDirectory);

    // A pattern that is empty or holds the filter's separator would break
    // the dialog's filter.
    for (const FileTypeInfo& info : fileTypes()) {
        std::string pattern = profile.getString("Ext", info.valueName, info.defaultPattern);
        if (pattern.empty() || pattern.find('|') != std::string::npos) {
            pattern = std::string(info.defaultPattern);
        }
        s.patterns[info.type] = std::move(pattern);
    }

    // Clamped so a stored slot count outside 1 to 4 cannot reach the job slots.
    s.jobSlots =
        std::clamp(profile.getInt("Window", "Num", s.jobSlots), kMinJobSlots, kMaxJobSlots);
    s.helpPath = profile.getString("Help", "Path", s.helpPath);
    const std::string font = profile.getString("Font", "Name", s.fontName);
    // An empty stored name keeps the default font.
    if (!font.empty()) {
        s.fontName = font;
    }
    s.fontSize = std::clamp(profile.getInt("Font", "Size", s.fontSize), kMinFontSize, kMaxFontSize);
    for (auto [name, value] :
         {std::pair{"Dist", &s.distanceDisplay}, {"Angle", &s.angleNotation}}) {
        // The fallback here is 0, not the current field. Only a stored 1 selects the second
        // option; 2 or -1 read as 0.
        const int stored = profile.getInt("Input/Display", name, 0);
        *value = stored == 1 ? 1 : 0;
    }
    loadPortSettings(profile, s.port);

    s.defaultJob = loadDefaultJobSettings(profile);
    // Loading resets the scratch job, discarding any change made to it before.
    s.scratchJob = s.defaultJob;

    ExportOptions& e = s.exportOptions;
    // With nothing stored, codes are included and stakeout is not.
    e.includeCodes = profile.getInt("Export Settings", "Code", 1) != 0;
    // When positiveNumber gives no value, the text height set by the constructor stays.
    e.textHeight = positiveNumber(profile.getString("Export Settings", "TextHeight", "1.0000"))
                       .value_or(e.textHeight);
    e.includeStakeout = profile.getInt("Export Settings", "Stakeout", 0) != 0;
    const int precision = profile.getInt("Export Settings", "Precision", e.precision);
    // A stored precision outside 1 to 9 keeps the default.
    if (precision >= 1 && precision <= 9) {
        e.precision = precision;
    }

    s.recentJobs = loadRecentJobs(profile);
    // Filters are rebuilt because the patterns were just replaced by the stored ones.
    buildFilters(s);
    return s;
}

bool saveApplicationSettings(Profile& profile, const ApplicationSettings& settings) {
    // Recent jobs are not part of this write; saveRecentJobs stores them on their own.
    return profile.update(exitUpdates(settings));
}

RecentJobs loadRecentJobs(const Profile& profile) {
    RecentJobs jobs;
    // With no section, every entry stays empty.
    const auto values = profile.readSection(kRecentSection);
    if (!values) {
        return jobs;
    }
    for (std::size_t i = 0; i < jobs.entries.size(); ++i) {
        const std::string name = recentValueName(i);
        // Names match without regard to case, and only string values up to kMaxText bytes count.
        // When several values match, the last one in the section wins; a stored name past the
        // entry count is never asked for.
        for (const NamedValue& value : *values) {
            if (platform::equalsNoCase(value.name, name) &&
                value.value.type == RegistryValue::Type::String &&
                value.value.text.size() <= kMaxText) {
                jobs.entries[i] = value.value.text;
            }
        }
    }
    return jobs;
}

bool storePortSettings(Profile& profile, const PortSettings& port) {
    return profile.update({portUpdate(port)});
}

void loadPortSettings(const Profile& profile, PortSettings& port) {
    readPortField(profile, "Port", port.port);
    readPortField(profile, "Baud", port.baud);
}

bool saveRecentJobs(Profile& profile, const RecentJobs& jobs) {
    return profile.update({recentJobsUpdate(jobs)});
}

ProgramHive chooseProgramHive() {
    Profile machine(platform::SettingsStore::forHive(platform::Hive::Machine),
                    platform::Hive::Machine);
    // The trial write leaves "access" = 1 in Setup. Success means the machine hive can be written,
    // and no copy is made.
    if (machine.writeInt(kSetupSection, "access", 1)) {
        return ProgramHive{std::move(machine), false};
    }
    platform::SettingsStore user = platform::SettingsStore::forHive(platform::Hive::User);
    // copied is true only when this call made the copy; a copy made before gives false.
    const bool copied = copyOnce(machine, user);
    return ProgramHive{Profile(std::move(user), platform::Hive::User), copied};
}

bool setupDone(const Profile& profile) {
    // Any stored text other than exactly "False" counts as done, so "false" or an empty text
    // counts too.
    return profile.getString(kSetupSection, "Done", kNotDone) != kNotDone;
}

FirstRunNotice firstRunNotice(const Profile& profile) {
    // A user hive always gives FirstRun.
    if (profile.hive() == platform::Hive::User) {
        return FirstRunNotice::FirstRun;
    }
    const auto setup = profile.readSection(kSetupSection);
    // On the machine hive, any string "Done" value counts, whatever its text; without one the
    // settings count as missing.
    const bool stored =
        setup && std::any_of(setup->begin(), setup->end(), [](const NamedValue& value) {
            return platform::equalsNoCase(value.name, "Done") &&
                   value.value.type == RegistryValue::Type::String;
        });
    return stored ? FirstRunNotice::FirstRun : FirstRunNotice::SettingsMissing;
}

bool finishFirstRunSetup(Profile& profile, const ApplicationSettings& settings) {
    std::vector<KeyUpdate> updates = exitUpdates(settings);
    const ExportOptions& e = settings.exportOptions;
    // A second Export Settings update follows the one exitUpdates made. It writes the text height
    // with 4 decimals and leaves out Precision.
    updates.push_back(SectionWrite("Export Settings")
                          .number("Code", e.includeCodes ? 1 : 0)
                          .number("Stakeout", e.includeStakeout ? 1 : 0)
                          .text("TextHeight", platform::fixed(e.textHeight, 4))
                          .done());
    // Done is set in the same update, so it is stored only together with the settings.
    updates.push_back(SectionWrite(kSetupSection).text("Done", "True").done());
    return profile.update(std::move(updates));
}

DirectoryStatus checkDirectory(const fs::path& directory) {
    std::error_code ec;
    if (directory.empty()) {
        return DirectoryStatus::Missing;
    }
    // An error while testing counts as not a directory and falls through to the creation check.
    if (fs::is_directory(directory, ec)) {
        return DirectoryStatus::Exists;
    }
    // Trailing slashes are stripped and the path normalised before comparing, so "~/linvale/data/"
    // matches the default data folder; any other missing folder is never created.
    const fs::path wanted = fs::path(withoutTrailingSlashes(directory.string())).lexically_normal();
    const fs::path home = linvaleHome().lexically_normal();
    const bool isDefault =
        wanted == home || std::any_of(std::begin(kDefaultSubfolders), std::end(kDefaultSubfolders),
                                      [&](const char* sub) { return wanted == home / sub; });
    if (!isDefault) {
        return DirectoryStatus::Missing;
    }
    fs::create_directories(wanted, ec);
    // A path that exists as a file makes the creation fail, and it reports Missing.
    return !ec && fs::is_directory(wanted, ec) ? DirectoryStatus::Created
                                               : DirectoryStatus::Missing;
}

std::string MissingDirectory::message() const {
    // For label "Linvale data directory" and "/x": Linvale data directory "/x" doesn't exist.
    // Please specify.
    return label + " \"" + directory + "\" doesn't exist. Please specify.";
}

std::string MissingDirectory::chooserTitle() const {
    return "Specify " + label + ".";
}

std::vector<MissingDirectory> checkStartupDirectories(const ApplicationSettings& settings) {
    struct Check {
        DialogPurpose purpose;
        const char* label;
    };
    static constexpr Check kChecks[] = {
        {DialogPurpose::Open, "Linvale data directory"},
        {DialogPurpose::DataRecorderToPc, "Linvale download directory"},
        {DialogPurpose::Import, "Linvale import directory"},
    };
    std::vector<MissingDirectory> missing;
    // Created counts as present. Missing folders come back in table order: data, download, import.
    for (const Check& check : kChecks) {
        const std::string& directory = settings.dialog(check.purpose).directory;
        if (checkDirectory(directory) == DirectoryStatus::Missing) {
            missing.push_back(MissingDirectory{check.purpose, check.label, directory});
        }
    }
    return missing;
}

namespace {

// "job" + "00" ... "09", "10", ...: two digits at least.
std::string numbered(std::string_view stem, int counter, std::string_view extension) {
    // Counter 5 gives "job05.lvj" and 123 gives "job123.lvj".
    std::string name(stem);
    if (counter < 10) {
        name += '0';
    }
    name += std::to_string(counter);
    name += extension;
    return name;
}

}  // namespace

fs::path JobNames::nextNewJob(const fs::path& dataDirectory, std::string_view jobPattern) {
    std::string extension = patternExtension(jobPattern);
    if (extension.empty()) {
        extension = kJobExtension;
    }
    // The counter rises on every call and the disk is never checked, unlike nextNoname.
    return dataDirectory / numbered("job", m_newJobs++, extension);
}

fs::path JobNames::nextNoname(const fs::path& dataDirectory) {
    for (;;) {
        // The counter is kept between calls, so a name handed out once is not offered again.
        fs::path candidate = dataDirectory / numbered("noname", m_nonames++, kJobExtension);
        std::error_code ec;
        // symlink_status counts a dangling link as taken, so it is not written through.
        if (!fs::exists(fs::symlink_status(candidate, ec))) {
            return candidate;
        }
    }
}

fs::path importTargetPath(const fs::path& dataDirectory, std::string_view sourcePath) {
    // Only '/' separates folders; "/in/survey.raw.txt" gives the title "survey.raw.txt".
    const std::size_t slash = sourcePath.rfind('/');
    std::string_view title =
        slash == std::string_view::npos ? sourcePath : sourcePath.substr(slash + 1);
    const std::size_t leadingDots = title.find_first_not_of('.');
    // An empty title ("/dir/") or one made only of dots ("...") gives an empty path.
    if (title.empty() || leadingDots == std::string_view::npos) {
        return {};
    }
    // Cuts at the first dot after any leading dots, so "survey.raw.txt" becomes "survey" and
    // ".hidden.txt" becomes ".hidden".
    title = title.substr(0, title.find('.', leadingDots));
    return dataDirectory / (std::string(title) + std::string(kJobExtension));
}

std::string importTargetQuestion(bool openInProgram) {
    // The first lines depend on whether the target job is open in the program; the Yes, No and
    // Cancel lines are shared.
    std::string text = openInProgram
                           ? "The Linvale file for the selected import file is currently open.\n"
                             "Select 'Yes' to close and overwrite the Linvale file.\n"
                           : "The Linvale file for the selected import file already exists.\n"
                             "Select 'Yes' to overwrite the Linvale file.\n";
    text +=
        "Select 'No' and Linvale will generate a new name for the file.\n"
        "Select 'Cancel' to abort.";
    return text;
}

}  // namespace linvale::frontend
