/*
 * Tests for the front end's application settings. They cover loading from a settings hive, where
 * unusable stored values fall back to defaults or are clamped, and saving at exit. They also cover
 * the choice between the machine and user hive with its one-time copy, the first-run marker, the
 * recent-jobs list, folder checks and the naming of new and imported jobs. The fixture points both
 * hive files and HOME into a temporary folder through environment variables, so code that finds
 * the hives itself, such as chooseProgramHive, uses the same files the tests inspect. Values are
 * usually written raw through a Profile and read back raw through a SettingsStore, with the full
 * key built by keyOf.
 */
#include "linvale/frontend/app_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "linvale/platform/settings_store.h"
#include "linvale/platform/text.h"
#include "linvale/test/scratch.h"

namespace linvale::frontend {
namespace {

namespace fs = std::filesystem;
using platform::Hive;
using platform::SettingsStore;
using P = DialogPurpose;

// Joins kSettingsRoot and the section by plain concatenation. The result therefore matches the key
// Profile writes under only if kSettingsRoot already ends in whatever separator the store uses.
std::string keyOf(std::string_view section) {
    return std::string(kSettingsRoot) + std::string(section);
}

// Both hives and the home folder (where the default folders live) in a
// folder of the test's own.
class AppSettings : public ::testing::Test {
  protected:
    // The machine hive lives one level down in etc, which must exist before its file or its lock
    // can be made. HOME is not created here, so tests can watch checkDirectory make it.
    void SetUp() override { fs::create_directories(m_dir / "etc"); }

    fs::path home() const { return m_dir / "home"; }
    fs::path linvale() const { return home() / "linvale"; }
    // Each call builds a fresh store on the same path, so a store made after a save reads what the
    // save wrote. The paths match those given in m_env.
    SettingsStore machineStore() const { return SettingsStore(m_dir / "etc" / "machine.reg"); }
    SettingsStore userStore() const { return SettingsStore(m_dir / "user.reg"); }
    Profile machineProfile() const { return Profile(machineStore(), Hive::Machine); }
    Profile userProfile() const { return Profile(userStore(), Hive::User); }
    // Writes to a hive fail from now on, reads still work: its lock cannot
    // be taken (a folder stands where the lock file would be). Works for
    // root too, whom file modes would not stop.
    static void blockWrites(const SettingsStore& store) {
        // The lock path is the hive path with ".lock" appended, not an extension swapped. Any lock
        // file already there is removed first, so the folder can take its place.
        const fs::path lock = store.path().string() + ".lock";
        fs::remove(lock);
        fs::create_directory(lock);
    }
    static void allowWrites(const SettingsStore& store) {
        // fs::remove deletes only an empty folder, which the folder made by blockWrites is.
        fs::remove(store.path().string() + ".lock");
    }
    // Hive-choice tests use this to make chooseProgramHive fall back to the user hive.
    void lockMachineHive() const { blockWrites(machineStore()); }
    void unlockMachineHive() const { allowWrites(machineStore()); }

    test::TempDir m_dir;
    // m_env is declared after m_dir, so m_dir is already initialized when its path is read here.
    test::ScopedEnv m_env{{"LINVALE_MACHINE_HIVE", (m_dir / "etc" / "machine.reg").c_str()},
                          {"LINVALE_USER_HIVE", (m_dir / "user.reg").c_str()},
                          {"HOME", (m_dir / "home").c_str()}};
};

// ---- Loading ---------------------------------------------------------------

TEST_F(AppSettings, DefaultsOfAnEmptyStore) {
    // With nothing stored, every default comes from HOME: the application folder is $HOME/linvale,
    // and the data, download and codelist folders sit inside it.
    const ApplicationSettings s = loadApplicationSettings(machineProfile());
    const std::string data = (linvale() / "data").string();
    const std::string download = (linvale() / "download").string();

    // An empty filter means the dialog's filter text must be empty. A set one must equal
    // buildFilter applied to the loaded patterns, so no filter text is written out here.
    struct DialogCase {
        DialogPurpose purpose;
        std::string directory;
        std::string_view instrument;
        std::string_view format;
        std::optional<DialogFilter> filter;
    };
    // PcToDataRecorder and Export start with no folder. Open, SaveAs and Data start in the data
    // folder, and DataRecorderToPc and Import start in the download folder.
    const DialogCase dialogs[] = {
        {P::Open, data, "", "Linvale Format (Quarn Raw)", DialogFilter::OpenJob},
        {P::SaveAs, data, "", "", std::nullopt},
        {P::PcToDataRecorder, "", "VX-C", "", std::nullopt},
        {P::DataRecorderToPc, download, "VX-C", "", DialogFilter::DataRecorderToPc},
        {P::Import, download, "", "VX-C Format", DialogFilter::ImportJob},
        {P::Export, "", "", "VX-C Format", DialogFilter::ExportJob},
        {P::Data, data, "", "", std::nullopt},
    };
    for (const DialogCase& c : dialogs) {
        // The purpose's number tags each failure with the case it came from.
        SCOPED_TRACE(static_cast<int>(c.purpose));
        const FileDialogState& state = s.dialog(c.purpose);
        EXPECT_EQ(state.directory, c.directory);
        EXPECT_EQ(state.instrument, c.instrument);
        EXPECT_EQ(state.format, c.format);
        EXPECT_EQ(state.filter, c.filter ? buildFilter(*c.filter, s.patterns) : "");
        EXPECT_TRUE(state.title.empty() && state.path.empty());
        // Before any dialog has run, each one counts as cancelled, with no title and no path.
        EXPECT_TRUE(state.cancelled);
    }
    EXPECT_EQ(s.applicationDirectory, linvale().string());
    EXPECT_EQ(s.dataDirectory, data);
    EXPECT_EQ(s.downloadDirectory, download);
    EXPECT_EQ(s.codeListDirectory, (linvale() / "codelist").string());

    // The "Ext" table.
    const std::pair<FileType, std::string_view> patterns[] = {
        {FileType::Rc1, "*.rc1"},
        {FileType::VxA, "*.vxa"},
        {FileType::VxB, "*.vxb"},
        {FileType::VxC, "*.vxc"},
        {FileType::Ascii, "*.asc"},
        {FileType::Dxf, "*.dxf"},
        {FileType::QuarnRaw, "*.raw"},
        {FileType::Job, "*.lvj"},
        {FileType::All, "*.*"},
        {FileType::RaptorADatabase, "*.dbm"},
        {FileType::Sdr2x, "*.sdr"},
        {FileType::Sdr33, "*.s33"},
        {FileType::Tds, "*.rw5"},
        {FileType::Fbk, "*.fbk"},
        {FileType::Trps, "*.sdr"},
        {FileType::VxGInternalImport, "*.00?"},
        {FileType::VxGInternalJob, "*.001"},
        {FileType::QuarnRaw2, "*.qrf"},
        {FileType::LandSoft, "*.lds"},
        {FileType::RaptorBDatabase, "*.dbm"},
        {FileType::VxHInternalImport, "*.00?"},
        {FileType::VxHInternalJob, "*.001"},
        {FileType::VxHPreInstalled, "*.qcd"},
        {FileType::Civilsoft, "*.cin"},
        {FileType::Moss, "*.mos"},
    };
    // Each type is looked up on its own, because several types share a pattern: both database
    // types use "*.dbm", Sdr2x and Trps use "*.sdr", and the two internal-import types use
    // "*.00?". The streamed number names the failing type.
    for (const auto& [type, pattern] : patterns) {
        EXPECT_EQ(s.patterns[type], pattern) << static_cast<int>(type);
    }

    // The default of 4 is also the upper limit for "Window"/"Num" (9 loads as 4 below).
    EXPECT_EQ(s.jobSlots, 4);
    EXPECT_EQ(s.helpPath, "");
    EXPECT_EQ(s.fontName, "Courier New");
    EXPECT_EQ(s.fontSize, 12);
    // Port fields go through platform::fieldText here and platform::copyField in changedSettings,
    // rather than being compared as strings.
    EXPECT_EQ(platform::fieldText(s.port.port), "COM1");
    EXPECT_EQ(platform::fieldText(s.port.baud), "4800");
    EXPECT_EQ(platform::fieldText(s.port.parity), "n");
    EXPECT_EQ(platform::fieldText(s.port.dataBits), "8");
    EXPECT_EQ(platform::fieldText(s.port.stopBits), "1");
    // One loop checks both copies, because loading gives the scratch job the same values as the
    // default job.
    for (const JobSettings* job : {&s.defaultJob, &s.scratchJob}) {
        EXPECT_EQ(job->dist_unit, 'F');
        EXPECT_EQ(job->angle_unit, 'D');
        EXPECT_EQ(job->zero_va, 0);
        EXPECT_EQ(job->scale_adjust, 0);
        EXPECT_DOUBLE_EQ(job->scale_factor, 1.0);
        EXPECT_EQ(job->cr_adjust, 1);
        EXPECT_DOUBLE_EQ(job->cr_coefficient, 0.132);
        EXPECT_EQ(job->sea_level_adjust, 0);
        EXPECT_EQ(job->coord_order, 0);
        EXPECT_EQ(job->ha_raw_data, 0);
        EXPECT_EQ(job->zero_azimuth, 0);
    }
    EXPECT_TRUE(s.exportOptions.includeCodes);
    EXPECT_DOUBLE_EQ(s.exportOptions.textHeight, 1.0);
    EXPECT_FALSE(s.exportOptions.includeStakeout);
    EXPECT_EQ(s.exportOptions.precision, 4);
    // The number of slots is fixed by the entries array; each one starts empty.
    for (const std::string& entry : s.recentJobs.entries) {
        EXPECT_EQ(entry, "");
    }

    // A default-made object holds the same defaults.
    const ApplicationSettings made;
    EXPECT_EQ(made.dataDirectory, s.dataDirectory);
    EXPECT_EQ(made.dialog(P::Import).filter, s.dialog(P::Import).filter);
    EXPECT_EQ(made.defaultJob.dist_unit, 'F');
    EXPECT_DOUBLE_EQ(made.defaultJob.cr_coefficient, 0.132);
}

// Every stored value reaches its own field: a distinct value under each name.
TEST_F(AppSettings, StoredValuesReachTheirFields) {
    // Every folder value is written as "/srv/" plus its own value name (Open reads back
    // "/srv/Open"), so a field wired to the wrong name shows up.
    Profile profile = machineProfile();
    // PcToDataRecorder and Data are left out: the first never reads a folder, and the Data dialog
    // takes "Dir"/"Data".
    for (const P purpose : {P::Open, P::SaveAs, P::DataRecorderToPc, P::Import, P::Export}) {
        // The assertions below show the stored names: DataRecorderToPc maps to "TransDataPC" and
        // the others to their own purpose name.
        const std::string name(directoryValueName(purpose));
        ASSERT_TRUE(profile.writeString("Dir", name, "/srv/" + name));
    }
    const std::pair<std::string_view, std::string_view> texts[] = {
        {"App", "/opt/Linvale"},
        {"Data", "/srv/Jobs"},
        {"Download", "/srv/In"},
        {"Codelist", "/srv/Codes"},
    };
    for (const auto& [name, value] : texts) {
        ASSERT_TRUE(profile.writeString("Dir", name, value));
    }
    ASSERT_TRUE(profile.writeString("Data Recorder", "Import", "ASCII Coordinate"));
    ASSERT_TRUE(profile.writeString("Data Recorder", "Export", "DXF Format"));
    ASSERT_TRUE(profile.writeString("Data Recorder", "DRtoPC", "VX-G"));
    ASSERT_TRUE(profile.writeString("Data Recorder", "PCtoDR", "RC-1"));
    // n runs across the whole fileTypes() list, so each pattern is distinct ("*.t0", "*.t1", ...).
    // The read-back loop restarts n and walks the same order, which pairs each pattern with its
    // type.
    int n = 0;
    for (const FileTypeInfo& info : fileTypes()) {
        ASSERT_TRUE(profile.writeString("Ext", info.valueName, "*.t" + std::to_string(n++)));
    }
    ASSERT_TRUE(profile.writeInt("Window", "Num", 1));
    ASSERT_TRUE(profile.writeString("Help", "Path", "/usr/share/doc/linvale/index.html"));
    ASSERT_TRUE(profile.writeString("Font", "Name", "DejaVu Sans Mono"));
    ASSERT_TRUE(profile.writeInt("Font", "Size", 9));
    ASSERT_TRUE(profile.writeString("Comms", "Port", "USB0"));
    ASSERT_TRUE(profile.writeString("Comms", "Baud", "19200"));
    ASSERT_TRUE(profile.writeString("Settings", "Angle", "G"));
    ASSERT_TRUE(profile.writeInt("Settings", "SeaOn", 1));
    ASSERT_TRUE(profile.writeInt("Export Settings", "Code", 0));
    // The text height is stored as text, and "2.500000" loads as 2.5.
    ASSERT_TRUE(profile.writeString("Export Settings", "TextHeight", "2.500000"));
    ASSERT_TRUE(profile.writeInt("Export Settings", "Stakeout", 1));
    ASSERT_TRUE(profile.writeInt("Export Settings", "Precision", 3));

    const ApplicationSettings s = loadApplicationSettings(profile);
    EXPECT_EQ(s.dialog(P::Open).directory, "/srv/Open");
    EXPECT_EQ(s.dialog(P::SaveAs).directory, "/srv/SaveAs");
    EXPECT_EQ(s.dialog(P::DataRecorderToPc).directory, "/srv/TransDataPC");
    EXPECT_EQ(s.dialog(P::Import).directory, "/srv/Import");
    EXPECT_EQ(s.dialog(P::Export).directory, "/srv/Export");
    // "Dir"/"Data" feeds both dataDirectory and the Data dialog's folder.
    EXPECT_EQ(s.dialog(P::Data).directory, "/srv/Jobs") << "\"Dir\"/\"Data\" read twice";
    EXPECT_EQ(s.dialog(P::PcToDataRecorder).directory, "") << "never read";
    EXPECT_EQ(s.applicationDirectory, "/opt/Linvale");
    EXPECT_EQ(s.dataDirectory, "/srv/Jobs");
    EXPECT_EQ(s.downloadDirectory, "/srv/In");
    EXPECT_EQ(s.codeListDirectory, "/srv/Codes");
    EXPECT_EQ(s.dialog(P::Import).format, "ASCII Coordinate");
    EXPECT_EQ(s.dialog(P::Export).format, "DXF Format");
    EXPECT_EQ(s.dialog(P::DataRecorderToPc).instrument, "VX-G");
    EXPECT_EQ(s.dialog(P::PcToDataRecorder).instrument, "RC-1");
    n = 0;
    for (const FileTypeInfo& info : fileTypes()) {
        EXPECT_EQ(s.patterns[info.type], "*.t" + std::to_string(n++)) << info.valueName;
    }
    // Filters are built from the patterns just loaded, so a stored pattern changes the dialog
    // filter too.
    EXPECT_EQ(s.dialog(P::Open).filter, buildFilter(DialogFilter::OpenJob, s.patterns))
        << "filters follow the stored patterns";
    EXPECT_EQ(s.jobSlots, 1);
    EXPECT_EQ(s.helpPath, "/usr/share/doc/linvale/index.html");
    EXPECT_EQ(s.fontName, "DejaVu Sans Mono");
    EXPECT_EQ(s.fontSize, 9);
    EXPECT_EQ(platform::fieldText(s.port.port), "USB0");
    EXPECT_EQ(platform::fieldText(s.port.baud), "19200");
    EXPECT_EQ(s.defaultJob.angle_unit, 'G');
    EXPECT_EQ(s.defaultJob.sea_level_adjust, 1);
    // The scratch job is copied from the loaded defaults, not from the built-in ones.
    EXPECT_EQ(s.scratchJob.angle_unit, 'G') << "the scratch copy starts as the defaults";
    EXPECT_FALSE(s.exportOptions.includeCodes);
    EXPECT_DOUBLE_EQ(s.exportOptions.textHeight, 2.5);
    EXPECT_TRUE(s.exportOptions.includeStakeout);
    EXPECT_EQ(s.exportOptions.precision, 3);
}

// The settings file is a text anyone can edit: what the program cannot use
// takes its default (or, for counts, the nearest allowed value).
TEST_F(AppSettings, BadValuesTakeTheirDefaults) {
    using Stored = std::variant<std::int32_t, std::string>;
    using Field = std::function<double(const ApplicationSettings&)>;
    // Every field is read as a double, so one table can hold char, int and double fields alike; a
    // char such as 'M' compares as its promoted value.
    const Field distance = [](const ApplicationSettings& s) { return s.defaultJob.dist_unit; };
    const Field angle = [](const ApplicationSettings& s) { return s.defaultJob.angle_unit; };
    const Field va = [](const ApplicationSettings& s) { return s.defaultJob.zero_va; };
    const Field mapFactor = [](const ApplicationSettings& s) { return s.defaultJob.scale_factor; };
    const Field crFactor = [](const ApplicationSettings& s) { return s.defaultJob.cr_coefficient; };
    const Field order = [](const ApplicationSettings& s) { return s.defaultJob.coord_order; };
    const Field azimuth = [](const ApplicationSettings& s) { return s.defaultJob.zero_azimuth; };
    const Field slots = [](const ApplicationSettings& s) { return s.jobSlots; };
    const Field fontSize = [](const ApplicationSettings& s) { return s.fontSize; };
    const Field height = [](const ApplicationSettings& s) { return s.exportOptions.textHeight; };
    const Field precision = [](const ApplicationSettings& s) { return s.exportOptions.precision; };
    const Field display = [](const ApplicationSettings& s) { return s.distanceDisplay; };
    const Field notation = [](const ApplicationSettings& s) { return s.angleNotation; };
    // field refers to one of the Field locals above, which stay alive for the whole loop because
    // they are declared earlier in the same scope.
    struct Case {
        std::string_view section;
        std::string_view name;
        Stored stored;
        const Field& field;
        double expected;
    };
    // Distance and Angle take the first letter of the text in either case ("metres" gives 'M',
    // "Gons" gives 'G') when it is allowed, and otherwise fall back to 'F' or 'D'. Integer choices
    // out of range, or stored as text, give their default (VA 7 or "2" gives 0). Counts clamp
    // instead: Window/Num 0 gives 1 and 9 gives 4, Font/Size 2 gives 6 and 400 gives 72. Decimals
    // must parse completely (surrounding spaces allowed) and be finite and above zero; "0,9996"
    // fails. Precision outside 1..9 returns to 4.
    const Case cases[] = {
        {"Settings", "Distance", "Meters", distance, 'M'},
        {"Settings", "Distance", "N", distance, 'N'},
        {"Settings", "Distance", "metres", distance, 'M'},
        {"Settings", "Distance", "", distance, 'F'},
        {"Settings", "Distance", "X", distance, 'F'},
        {"Settings", "Distance", "1", distance, 'F'},
        {"Settings", "Angle", "Gons", angle, 'G'},
        {"Settings", "Angle", "L", angle, 'L'},
        {"Settings", "Angle", "M", angle, 'M'},
        {"Settings", "Angle", "Q", angle, 'D'},
        {"Settings", "Angle", "", angle, 'D'},
        {"Settings", "VA", 3, va, 3},
        {"Settings", "VA", 7, va, 0},
        {"Settings", "VA", -1, va, 0},
        {"Settings", "VA", "2", va, 0},  // a text is no number
        {"Settings", "MapFactor", "0.99950000", mapFactor, 0.9995},
        {"Settings", "MapFactor", " 1.0004 ", mapFactor, 1.0004},
        {"Settings", "MapFactor", "abc", mapFactor, 1.0},
        {"Settings", "MapFactor", "0", mapFactor, 1.0},
        {"Settings", "MapFactor", "-0.9996", mapFactor, 1.0},
        {"Settings", "MapFactor", "0,9996", mapFactor, 1.0},
        {"Settings", "MapFactor", "0.9996x", mapFactor, 1.0},
        {"Settings", "MapFactor", "nan", mapFactor, 1.0},
        {"Settings", "MapFactor", "inf", mapFactor, 1.0},
        {"Settings", "MapFactor", "", mapFactor, 1.0},
        {"Settings", "C&RFactor", "0.200", crFactor, 0.2},
        {"Settings", "C&RFactor", "none", crFactor, 0.132},
        {"Settings", "C&RFactor", "-0.2", crFactor, 0.132},
        {"Settings", "CoordOrder", 1, order, 1},
        {"Settings", "CoordOrder", 2, order, 0},
        {"Settings", "CoordOrder", -1, order, 0},
        {"Settings", "Azimuth", 1, azimuth, 1},
        {"Settings", "Azimuth", 5, azimuth, 0},
        {"Window", "Num", 1, slots, 1},
        {"Window", "Num", 3, slots, 3},
        {"Window", "Num", 0, slots, 1},
        {"Window", "Num", -4, slots, 1},
        {"Window", "Num", 9, slots, 4},
        {"Font", "Size", 10, fontSize, 10},
        {"Font", "Size", 2, fontSize, 6},
        {"Font", "Size", -12, fontSize, 6},
        {"Font", "Size", 400, fontSize, 72},
        {"Export Settings", "TextHeight", "0.25", height, 0.25},
        {"Export Settings", "TextHeight", "0", height, 1.0},
        {"Export Settings", "TextHeight", "tall", height, 1.0},
        {"Export Settings", "Precision", 9, precision, 9},
        {"Export Settings", "Precision", 1, precision, 1},
        {"Export Settings", "Precision", 0, precision, 4},
        {"Export Settings", "Precision", 10, precision, 4},
        {"Input/Display", "Dist", 1, display, 1},
        {"Input/Display", "Dist", 2, display, 0},
        {"Input/Display", "Dist", "1", display, 0},
        {"Input/Display", "Angle", 1, notation, 1},
        {"Input/Display", "Angle", -1, notation, 0},
    };
    // Each case gets a fresh folder and store, so no earlier value leaks in. Ints go through
    // writeInt and texts through writeString, so the stored type is the one the case means to
    // test.
    for (const Case& c : cases) {
        const test::TempDir dir;
        Profile profile(SettingsStore(dir / "machine.reg"), Hive::Machine);
        const bool written = std::holds_alternative<std::int32_t>(c.stored)
                                 ? profile.writeInt(c.section, c.name, std::get<0>(c.stored))
                                 : profile.writeString(c.section, c.name, std::get<1>(c.stored));
        ASSERT_TRUE(written);
        const double got = c.field(loadApplicationSettings(profile));
        // The two branches differ only in how the stored value is printed on failure: texts are
        // quoted.
        if (std::holds_alternative<std::int32_t>(c.stored)) {
            EXPECT_EQ(got, c.expected)
                << c.section << "/" << c.name << " = " << std::get<0>(c.stored);
        } else {
            EXPECT_EQ(got, c.expected)
                << c.section << "/" << c.name << " = \"" << std::get<1>(c.stored) << '"';
        }
    }
}

// Text limits: "/srv/" plus 1020 characters is 1025 and falls back, like the 1025-character font
// name, while a 1024-character help path is kept. A port too long for its field, an empty baud
// rate, a pattern with a bar and an empty pattern each take their default.
TEST_F(AppSettings, BadTextsTakeTheirDefaults) {
    Profile profile = machineProfile();
    ASSERT_TRUE(profile.writeString("Font", "Name", std::string(1025, 'F')));
    ASSERT_TRUE(profile.writeString("Help", "Path", std::string(1024, 'h')));
    ASSERT_TRUE(profile.writeString("Dir", "Data", "/srv/" + std::string(1020, 'd')));
    ASSERT_TRUE(profile.writeString("Comms", "Port", "/dev/ttyUSB10"));
    ASSERT_TRUE(profile.writeString("Comms", "Baud", ""));
    ASSERT_TRUE(profile.writeString("Ext", "VXC", "*.vxc|*.txt"));
    ASSERT_TRUE(profile.writeString("Ext", "RC1", ""));
    const ApplicationSettings s = loadApplicationSettings(profile);
    EXPECT_EQ(s.fontName, "Courier New") << "more than 1024 characters";
    EXPECT_EQ(s.helpPath.size(), 1024u) << "1024 characters are kept";
    EXPECT_EQ(s.dataDirectory, (linvale() / "data").string());
    EXPECT_EQ(platform::fieldText(s.port.port), "COM1") << "a device path cut short";
    EXPECT_EQ(platform::fieldText(s.port.baud), "4800");
    EXPECT_EQ(s.patterns[FileType::VxC], "*.vxc") << "a bar would break the filter";
    EXPECT_EQ(s.patterns[FileType::Rc1], "*.rc1");
}

// The command-line tool reads the job defaults without the program's
// settings object: the same rules apply.
TEST_F(AppSettings, DefaultJobSettingsFollowTheSameRules) {
    // loadDefaultJobSettings reads only the job defaults from the profile; each unusable value
    // falls back exactly as in the full load.
    Profile profile = machineProfile();
    ASSERT_TRUE(profile.writeString("Settings", "Distance", "yards"));
    ASSERT_TRUE(profile.writeString("Settings", "Angle", "radians"));
    ASSERT_TRUE(profile.writeString("Settings", "MapFactor", "-2"));
    ASSERT_TRUE(profile.writeInt("Settings", "Azimuth", 3));
    const JobSettings job = loadDefaultJobSettings(profile);
    EXPECT_EQ(job.dist_unit, 'F');
    EXPECT_EQ(job.angle_unit, 'D');
    EXPECT_DOUBLE_EQ(job.scale_factor, 1.0);
    EXPECT_EQ(job.zero_azimuth, 0);
}

// ---- Writing at exit -------------------------------------------------------

ApplicationSettings changedSettings(const fs::path& base) {
    // Every saved field is moved off its default, so a value the save never writes cannot pass by
    // chance. Folders carry one, two or three trailing slashes to check trimming; "/" checks that
    // the root keeps its slash, and "" checks an empty folder.
    ApplicationSettings s;
    platform::copyField(s.port.port, "ACM0");
    platform::copyField(s.port.baud, "9600");
    s.defaultJob.dist_unit = 'M';
    s.defaultJob.angle_unit = 'G';
    s.defaultJob.zero_va = 2;
    s.defaultJob.scale_adjust = 1;
    s.defaultJob.scale_factor = 0.9995;
    s.defaultJob.cr_adjust = 0;
    s.defaultJob.cr_coefficient = 0.2;
    s.defaultJob.sea_level_adjust = 1;
    s.defaultJob.coord_order = 1;
    s.defaultJob.ha_raw_data = 1;
    s.defaultJob.zero_azimuth = 1;
    s.dialog(P::DataRecorderToPc).instrument = "VX-H";
    s.dialog(P::PcToDataRecorder).instrument = "PX-M";
    s.dialog(P::Import).format = "Quarn Raw";
    s.dialog(P::Export).format = "TDS Format";
    s.dataDirectory = (base / "Jobs/").string();
    s.downloadDirectory = (base / "In//").string();
    s.codeListDirectory = (base / "Codes").string();
    s.dialog(P::Open).directory = (base / "Open/").string();
    s.dialog(P::SaveAs).directory = "/";
    s.dialog(P::DataRecorderToPc).directory = (base / "Recv").string();
    s.dialog(P::Import).directory = (base / "Import///").string();
    s.dialog(P::Export).directory = "";
    // In order: includeCodes false, textHeight 2.5, includeStakeout true, precision 6, matching
    // the asserts below.
    s.exportOptions = ExportOptions{false, 2.5, true, 6};
    return s;
}

TEST_F(AppSettings, SaveAtExitWritesTheseTexts) {
    Profile profile = machineProfile();
    const fs::path base = "/srv/Survey Data";
    ASSERT_TRUE(saveApplicationSettings(profile, changedSettings(base)));

    using Stored = std::variant<std::uint32_t, std::string>;
    struct Case {
        std::string_view section;
        std::string_view name;
        Stored value;
    };
    // The save formats are: map factor with eight decimals ("0.99950000"), C&R factor with three,
    // and text height with six. Folders lose trailing slashes but keep "/" and the space in the
    // base.
    const Case cases[] = {
        {"Comms", "Port", "ACM0"},
        {"Comms", "Baud", "9600"},
        {"Settings", "Distance", "M"},
        {"Settings", "Angle", "G"},
        {"Settings", "VA", 2u},
        {"Settings", "MapOn", 1u},
        {"Settings", "MapFactor", "0.99950000"},
        {"Settings", "C&ROn", 0u},
        {"Settings", "C&RFactor", "0.200"},
        {"Settings", "SeaOn", 1u},
        {"Settings", "CoordOrder", 1u},
        {"Settings", "HA", 1u},
        {"Settings", "Azimuth", 1u},
        {"Data Recorder", "DRtoPC", "VX-H"},
        {"Data Recorder", "PCtoDR", "PX-M"},
        {"Data Recorder", "Import", "Quarn Raw"},
        {"Data Recorder", "Export", "TDS Format"},
        {"Dir", "Data", "/srv/Survey Data/Jobs"},
        {"Dir", "Download", "/srv/Survey Data/In"},
        {"Dir", "Codelist", "/srv/Survey Data/Codes"},
        {"Dir", "Open", "/srv/Survey Data/Open"},
        {"Dir", "SaveAs", "/"},
        {"Dir", "TransDataPC", "/srv/Survey Data/Recv"},
        {"Dir", "Import", "/srv/Survey Data/Import"},
        {"Dir", "Export", ""},
        {"Export Settings", "Code", 0u},
        {"Export Settings", "TextHeight", "2.500000"},
        {"Export Settings", "Stakeout", 1u},
        {"Export Settings", "Precision", 6u},
    };
    const SettingsStore store = machineStore();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + std::string(c.name));
        if (std::holds_alternative<std::uint32_t>(c.value)) {
            EXPECT_EQ(store.readDword(keyOf(c.section), c.name), std::get<0>(c.value));
        } else {
            EXPECT_EQ(store.readString(keyOf(c.section), c.name), std::get<1>(c.value));
        }
    }
    // Read at start-up, never written at exit.
    for (const char* section : {"Ext", "Window", "Help", "Font", "MRU Job", "Setup"}) {
        EXPECT_FALSE(store.readKey(keyOf(section))) << section;
    }
    EXPECT_FALSE(store.read(keyOf("Dir"), "App"));
    EXPECT_FALSE(store.read(keyOf("Comms"), "Parity"));
    // Only Port and Baud are saved under "Comms"; parity and the rest are not.
    EXPECT_EQ(store.readKey(keyOf("Comms"))->size(), 2u);
}

// Everything saved loads back. Parity was never written and stays "n", and "Jobs/" comes back
// trimmed, also as the Data dialog's folder.
TEST_F(AppSettings, SavedSettingsLoadAsTheyWere) {
    Profile profile = machineProfile();
    const ApplicationSettings saved = changedSettings("/srv/jobs");
    ASSERT_TRUE(saveApplicationSettings(profile, saved));
    const ApplicationSettings s = loadApplicationSettings(profile);
    EXPECT_EQ(platform::fieldText(s.port.port), "ACM0");
    EXPECT_EQ(platform::fieldText(s.port.parity), "n");
    EXPECT_EQ(s.defaultJob.dist_unit, 'M');
    EXPECT_EQ(s.defaultJob.zero_va, 2);
    EXPECT_DOUBLE_EQ(s.defaultJob.scale_factor, 0.9995);
    EXPECT_DOUBLE_EQ(s.defaultJob.cr_coefficient, 0.2);
    EXPECT_EQ(s.defaultJob.coord_order, 1);
    EXPECT_EQ(s.dialog(P::Export).format, "TDS Format");
    EXPECT_EQ(s.dataDirectory, "/srv/jobs/Jobs");
    EXPECT_EQ(s.dialog(P::Data).directory, "/srv/jobs/Jobs");
    EXPECT_EQ(s.dialog(P::Import).directory, "/srv/jobs/Import");
    EXPECT_FALSE(s.exportOptions.includeCodes);
    EXPECT_DOUBLE_EQ(s.exportOptions.textHeight, 2.5);
    EXPECT_EQ(s.exportOptions.precision, 6);
}

// A folder whose name the one-line file cannot hold keeps its old value;
// every other setting is still written.
TEST_F(AppSettings, AnUnstorableFolderDoesNotStopTheOthers) {
    // The newline cannot be stored, so "Dir"/"Export" keeps "/srv/old". The distance is still
    // written, and the save as a whole reports success.
    Profile profile = machineProfile();
    ASSERT_TRUE(profile.writeString("Dir", "Export", "/srv/old"));
    ApplicationSettings s;
    s.dialog(P::Export).directory = "/srv/two\nlines";
    s.defaultJob.dist_unit = 'N';
    ASSERT_TRUE(saveApplicationSettings(profile, s));
    EXPECT_EQ(profile.getString("Dir", "Export", ""), "/srv/old");
    EXPECT_EQ(profile.getString("Settings", "Distance", ""), "N");
}

// The desktop program runs under the user's locale, where the decimal point
// may be a comma; the settings file keeps points.
class CommaLocale {
  public:
    // The current locale name is copied into a string before switching, because the pointer
    // setlocale returns may be overwritten by the next call. m_active stays false where the German
    // locale is not installed.
    CommaLocale() : m_saved(std::setlocale(LC_ALL, nullptr)) {
        m_active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    // Restores the saved locale whether or not the switch worked.
    ~CommaLocale() { std::setlocale(LC_ALL, m_saved.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;
    bool active() const { return m_active; }

  private:
    std::string m_saved;
    bool m_active = false;
};

TEST_F(AppSettings, DecimalCommaLocaleChangesNothing) {
    const CommaLocale locale;
    if (!locale.active()) {
        GTEST_SKIP() << "no German locale here (set LOCPATH to a folder made by localedef)";
    }
    // The test proves nothing unless the comma really is the decimal point now.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    Profile profile = machineProfile();
    ASSERT_TRUE(saveApplicationSettings(profile, changedSettings("/srv")));
    // Saving under the comma locale still writes points.
    EXPECT_EQ(profile.getString("Settings", "MapFactor", ""), "0.99950000");
    EXPECT_EQ(profile.getString("Settings", "C&RFactor", ""), "0.200");
    EXPECT_EQ(profile.getString("Export Settings", "TextHeight", ""), "2.500000");
    // A point-decimal text written by hand must still parse under the comma locale.
    ASSERT_TRUE(profile.writeString("Settings", "C&RFactor", "0.14"));
    const ApplicationSettings s = loadApplicationSettings(profile);
    EXPECT_DOUBLE_EQ(s.defaultJob.scale_factor, 0.9995);
    EXPECT_DOUBLE_EQ(s.defaultJob.cr_coefficient, 0.14);
    EXPECT_DOUBLE_EQ(s.exportOptions.textHeight, 2.5);
    // The first-run setup writes the text height with four decimals ("2.5000"), unlike the six of
    // the save at exit.
    ASSERT_TRUE(finishFirstRunSetup(profile, s));
    EXPECT_EQ(profile.getString("Export Settings", "TextHeight", ""), "2.5000");
}

// ---- Hive choice and the one-time copy -------------------------------------

TEST_F(AppSettings, WritableMachineHiveIsUsedAndNothingCopied) {
    // When the machine hive can be written it is chosen: "Setup"/"access" is set to 1 there, and
    // no user hive file is created.
    const ProgramHive chosen = chooseProgramHive();
    EXPECT_EQ(chosen.profile.hive(), Hive::Machine);
    EXPECT_FALSE(chosen.copied);
    EXPECT_EQ(machineStore().readDword(keyOf("Setup"), "access"), 1u);
    EXPECT_FALSE(fs::exists(userStore().path()));
}

TEST_F(AppSettings, FirstStartCopiesOnceIntoTheUserHive) {
    {
        Profile machine = machineProfile();
        ASSERT_TRUE(machine.writeString("Settings", "Distance", "M"));
        ASSERT_TRUE(machine.writeString("Settings", "MapFactor", "0.9996"));
        ASSERT_TRUE(machine.writeString("Dir", "Open", "/srv/jobs/"));
        ASSERT_TRUE(machine.writeString("Comms", "Port", "USB0"));
        ASSERT_TRUE(machine.writeString("Ext", "VXC", "*.vxd"));
        ASSERT_TRUE(machine.writeString("Setup", "Done", "True"));
        RecentJobs recent;
        recent.entries[0] = "/srv/jobs/a.lvj";
        recent.entries[3] = "/srv/jobs/d.lvj";
        ASSERT_TRUE(saveRecentJobs(machine, recent));
    }
    // With the machine hive locked, chooseProgramHive must fall back to the user hive.
    lockMachineHive();

    // The first choice copies into the user hive and marks "Setup"/"Copied". The copy is written
    // in the save formats ("0.9996" becomes "0.99960000", "/srv/jobs/" loses its slash) and
    // includes defaults never stored, such as "C&RFactor", along with "Setup"/"Done" and the
    // recent jobs.
    const ProgramHive first = chooseProgramHive();
    EXPECT_EQ(first.profile.hive(), Hive::User);
    EXPECT_TRUE(first.copied);
    const SettingsStore user = userStore();
    EXPECT_EQ(user.readDword(keyOf("Setup"), "Copied"), 1u);
    EXPECT_EQ(user.readString(keyOf("Setup"), "Done"), "True");
    EXPECT_EQ(user.readString(keyOf("Settings"), "Distance"), "M");
    EXPECT_EQ(user.readString(keyOf("Settings"), "MapFactor"), "0.99960000");
    EXPECT_EQ(user.readString(keyOf("Settings"), "C&RFactor"), "0.132") << "defaults too";
    EXPECT_EQ(user.readString(keyOf("Dir"), "Open"), "/srv/jobs");
    EXPECT_EQ(user.readString(keyOf("Comms"), "Port"), "USB0");
    EXPECT_EQ(user.readString(keyOf("MRU Job"), "file1"), "/srv/jobs/a.lvj");
    EXPECT_EQ(user.readString(keyOf("MRU Job"), "file4"), "/srv/jobs/d.lvj");
    // Patterns are not copied, yet a load through the user profile still sees the machine's
    // "*.vxd", so reads fall through to the machine hive.
    EXPECT_FALSE(user.readKey(keyOf("Ext"))) << "patterns are never written";
    EXPECT_EQ(loadApplicationSettings(first.profile).patterns[FileType::VxC], "*.vxd")
        << "but still read from the machine hive";
    EXPECT_TRUE(setupDone(first.profile));

    // The user changes a setting; the machine's changes no more.
    Profile profile = first.profile;
    // Writes through the chosen profile land in the user hive.
    ASSERT_TRUE(profile.writeString("Settings", "Distance", "N"));
    // The machine hive is unlocked only long enough to change its port, then locked again so the
    // second choice still falls back.
    unlockMachineHive();
    ASSERT_TRUE(machineProfile().writeString("Comms", "Port", "ACM0"));
    lockMachineHive();

    // "Copied" is already set, so nothing is copied again: the user's "N" stays and the machine's
    // new port does not arrive.
    const ProgramHive second = chooseProgramHive();
    EXPECT_EQ(second.profile.hive(), Hive::User);
    EXPECT_FALSE(second.copied);
    EXPECT_EQ(user.readString(keyOf("Settings"), "Distance"), "N");
    EXPECT_EQ(user.readString(keyOf("Comms"), "Port"), "USB0");
}

// Even an empty machine hive is copied. "Done" becomes "False", so setup is not done and the
// notice is FirstRun rather than SettingsMissing. Folders keep their HOME-based defaults.
TEST_F(AppSettings, CopyOfAnEmptyMachineHiveLeavesTheSetupToRun) {
    lockMachineHive();
    const ProgramHive chosen = chooseProgramHive();
    ASSERT_TRUE(chosen.copied);
    EXPECT_EQ(userStore().readString(keyOf("Setup"), "Done"), "False");
    EXPECT_FALSE(setupDone(chosen.profile));
    EXPECT_EQ(firstRunNotice(chosen.profile), FirstRunNotice::FirstRun);
    EXPECT_EQ(loadApplicationSettings(chosen.profile).dataDirectory, (linvale() / "data").string());
}

// A copy that could not be written is not marked done, so the next start
// tries again.
TEST_F(AppSettings, FailedCopyIsTriedAgain) {
    // With both hives blocked, the user hive is still chosen but nothing is copied and no "Setup"
    // key exists. Once the user hive is writable again, the next start copies the stored distance.
    ASSERT_TRUE(machineProfile().writeString("Settings", "Distance", "M"));
    lockMachineHive();
    blockWrites(userStore());
    const ProgramHive blocked = chooseProgramHive();
    EXPECT_EQ(blocked.profile.hive(), Hive::User);
    EXPECT_FALSE(blocked.copied);
    EXPECT_FALSE(userStore().readKey(keyOf("Setup")));

    allowWrites(userStore());
    const ProgramHive retried = chooseProgramHive();
    EXPECT_TRUE(retried.copied);
    EXPECT_EQ(userStore().readString(keyOf("Settings"), "Distance"), "M");
}

// ---- First run -------------------------------------------------------------

TEST_F(AppSettings, FirstRunCheck) {
    // Only the exact text "False" means setup is not done; "false" and "" count as done. A missing
    // "Done" means not done, with the SettingsMissing notice. "access" is written each time so the
    // "Setup" section exists even without "Done".
    struct Case {
        std::optional<std::string> done;  // stored "Setup"/"Done"
        bool isDone;
        FirstRunNotice notice;  // when not done
    };
    const Case cases[] = {
        {std::nullopt, false, FirstRunNotice::SettingsMissing},
        {"False", false, FirstRunNotice::FirstRun},
        {"True", true, FirstRunNotice::FirstRun},
        {"", true, FirstRunNotice::FirstRun},
        {"false", true, FirstRunNotice::FirstRun},
    };
    for (const Case& c : cases) {
        // Labels the case with the quoted stored text, or "missing" when nothing is stored.
        SCOPED_TRACE(c.done ? '"' + *c.done + '"' : "missing");
        const test::TempDir dir;
        Profile machine(SettingsStore(dir / "machine.reg"), Hive::Machine);
        ASSERT_TRUE(machine.writeInt("Setup", "access", 1));
        if (c.done) {
            ASSERT_TRUE(machine.writeString("Setup", "Done", *c.done));
        }
        EXPECT_EQ(setupDone(machine), c.isDone);
        if (!c.isDone) {
            EXPECT_EQ(firstRunNotice(machine), c.notice);
        }
    }
}

// Finishing the setup writes "Done" as "True" along with every setting. The text height gets four
// decimals (0.125 becomes "0.1250"), while the map factor keeps eight and folders are trimmed as
// at exit.
TEST_F(AppSettings, FinishingTheSetupWritesEverySettingAndDone) {
    Profile profile = machineProfile();
    ApplicationSettings s = changedSettings("/srv");
    s.exportOptions.textHeight = 0.125;
    ASSERT_TRUE(finishFirstRunSetup(profile, s));
    EXPECT_TRUE(setupDone(profile));
    EXPECT_EQ(profile.getString("Setup", "Done", ""), "True");
    EXPECT_EQ(profile.getString("Export Settings", "TextHeight", ""), "0.1250");
    EXPECT_EQ(profile.getInt("Export Settings", "Code", -1), 0);
    EXPECT_EQ(profile.getInt("Export Settings", "Stakeout", -1), 1);
    EXPECT_EQ(profile.getString("Settings", "MapFactor", ""), "0.99950000");
    EXPECT_EQ(profile.getString("Dir", "Data", ""), "/srv/Jobs");
}

// ---- Recent jobs -----------------------------------------------------------

using Entries = std::vector<std::string>;

// Copies the fixed array into a vector so gtest can compare and print whole lists.
Entries entriesOf(const RecentJobs& jobs) {
    return Entries(jobs.entries.begin(), jobs.entries.end());
}

// Fills slots from the front and leaves the rest empty; entries must hold at most kRecentJobCount
// items.
RecentJobs jobsOf(const Entries& entries) {
    RecentJobs jobs;
    std::copy(entries.begin(), entries.end(), jobs.entries.begin());
    return jobs;
}

// Resizing fills the tail with empty strings, giving the full-length list the array always holds.
Entries padded(Entries entries) {
    entries.resize(kRecentJobCount);
    return entries;
}

// "fileN" fills slot N-1, and gaps stay empty. "file11" lies beyond the ten slots, and "Other", an
// int "file3" and a 1025-character "file4" are all ignored. Saving writes only the non-empty slots
// under their own names, so the section ends up holding exactly "file2" and "file5".
TEST_F(AppSettings, RecentJobsWithGapsReadAndWriteBackByPosition) {
    Profile profile = machineProfile();
    ASSERT_TRUE(profile.writeString("MRU Job", "file2", "/srv/b.lvj"));
    ASSERT_TRUE(profile.writeString("MRU Job", "file5", "/srv/e.lvj"));
    ASSERT_TRUE(profile.writeString("MRU Job", "file11", "/srv/beyond.lvj"));
    ASSERT_TRUE(profile.writeString("MRU Job", "Other", "x"));
    ASSERT_TRUE(profile.writeInt("MRU Job", "file3", 7));
    ASSERT_TRUE(profile.writeString("MRU Job", "file4", std::string(1025, 'x')));
    const RecentJobs jobs = loadRecentJobs(profile);
    EXPECT_EQ(entriesOf(jobs), padded({"", "/srv/b.lvj", "", "", "/srv/e.lvj"}));
    EXPECT_EQ(entriesOf(loadApplicationSettings(profile).recentJobs), entriesOf(jobs));

    ASSERT_TRUE(saveRecentJobs(profile, jobs));
    const auto stored = machineStore().readKey(keyOf("MRU Job"));
    ASSERT_TRUE(stored);
    std::vector<std::pair<std::string, std::string>> values;
    for (const platform::NamedValue& value : *stored) {
        values.emplace_back(value.name, value.value.text);
    }
    EXPECT_EQ(values, (std::vector<std::pair<std::string, std::string>>{{"file2", "/srv/b.lvj"},
                                                                        {"file5", "/srv/e.lvj"}}));
}

// Adding puts the path on top and removes an exact, case-sensitive match further down. A full list
// drops its last entry, gaps shift down with the rest instead of being filled, and an empty path
// is ignored.
TEST_F(AppSettings, AddingAJobPutsItOnTop) {
    struct Case {
        std::string_view what;
        Entries before;
        std::string added;
        Entries after;
    };
    const Entries full = {"/j/0", "/j/1", "/j/2", "/j/3", "/j/4",
                          "/j/5", "/j/6", "/j/7", "/j/8", "/j/9"};
    const Case cases[] = {
        {"into an empty list", {}, "/j/a.lvj", {"/j/a.lvj"}},
        {"a new one", {"/j/a", "/j/b"}, "/j/c", {"/j/c", "/j/a", "/j/b"}},
        {"one already listed moves up", {"/j/a", "/j/b", "/j/c"}, "/j/b", {"/j/b", "/j/a", "/j/c"}},
        {"the top one stays", {"/j/a", "/j/b"}, "/j/a", {"/j/a", "/j/b"}},
        {"case counts", {"/j/A.lvj"}, "/j/a.lvj", {"/j/a.lvj", "/j/A.lvj"}},
        {"a full list drops its last",
         full,
         "/j/new",
         {"/j/new", "/j/0", "/j/1", "/j/2", "/j/3", "/j/4", "/j/5", "/j/6", "/j/7", "/j/8"}},
        {"the last of a full list moves up",
         full,
         "/j/9",
         {"/j/9", "/j/0", "/j/1", "/j/2", "/j/3", "/j/4", "/j/5", "/j/6", "/j/7", "/j/8"}},
        {"gaps move down with the rest", {"", "/j/b"}, "/j/a", {"/j/a", "", "/j/b"}},
        {"an empty path changes nothing", {"/j/a"}, "", {"/j/a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecentJobs jobs = jobsOf(c.before);
        jobs.add(c.added);
        EXPECT_EQ(entriesOf(jobs), padded(c.after));
    }
}

// Each open loads, adds and saves. After eleven opens, job10 through job1 remain, newest first,
// job0 has dropped off, and exactly kRecentJobCount values are stored.
TEST_F(AppSettings, ElevenOpenedJobsKeepTheTenNewest) {
    Profile profile = machineProfile();
    for (int i = 0; i < 11; ++i) {
        RecentJobs jobs = loadRecentJobs(profile);
        jobs.add("/srv/job" + std::to_string(i) + ".lvj");
        ASSERT_TRUE(saveRecentJobs(profile, jobs));
    }
    Entries expected;
    for (int i = 10; i >= 1; --i) {
        expected.push_back("/srv/job" + std::to_string(i) + ".lvj");
    }
    EXPECT_EQ(entriesOf(loadRecentJobs(profile)), expected);
    EXPECT_EQ(machineStore().readKey(keyOf("MRU Job"))->size(), kRecentJobCount);
}

// In the user hive a cleared list stays cleared: the machine hive's list
// does not show through the emptied section.
TEST_F(AppSettings, ClearedListStaysEmptyInTheUserHive) {
    // The user hive has no list of its own, so it reads the machine's. Once the cleared list is
    // saved there, the user reads an empty list, while the machine hive keeps its entry.
    RecentJobs machineJobs;
    machineJobs.add("/srv/shared.lvj");
    Profile machine = machineProfile();
    ASSERT_TRUE(saveRecentJobs(machine, machineJobs));
    Profile user = userProfile();
    EXPECT_EQ(loadRecentJobs(user).entries[0], "/srv/shared.lvj") << "no list of its own yet";

    RecentJobs jobs = loadRecentJobs(user);
    jobs.clear();
    EXPECT_EQ(entriesOf(jobs), padded({}));
    ASSERT_TRUE(saveRecentJobs(user, jobs));
    EXPECT_EQ(entriesOf(loadRecentJobs(user)), padded({}));
    EXPECT_EQ(loadRecentJobs(machine).entries[0], "/srv/shared.lvj");
}

// ---- Folders ---------------------------------------------------------------

TEST_F(AppSettings, DirectoryCheckMakesOnlyTheDefaultFolders) {
    // Only the default folders under $HOME/linvale (data, download even with a trailing slash, and
    // codelist) are made and reported Created. Folders already there are Exists. Anything else is
    // Missing and not made, including a subfolder of a default folder, a plain file and an empty
    // path. Order matters: data is Created and then Exists, and $HOME/linvale exists by the time
    // it is checked.
    fs::create_directories(m_dir / "existing");
    std::ofstream(m_dir / "plain") << "a file";
    struct Case {
        fs::path directory;
        DirectoryStatus status;
    };
    const Case cases[] = {
        {m_dir / "existing", DirectoryStatus::Exists},
        {linvale() / "data", DirectoryStatus::Created},
        {linvale() / "data", DirectoryStatus::Exists},
        {linvale() / "download/", DirectoryStatus::Created},
        {linvale() / "codelist", DirectoryStatus::Created},
        {linvale(), DirectoryStatus::Exists},
        {linvale() / "other", DirectoryStatus::Missing},
        {linvale() / "data" / "sub", DirectoryStatus::Missing},
        {m_dir / "elsewhere", DirectoryStatus::Missing},
        {m_dir / "plain", DirectoryStatus::Missing},
        {"", DirectoryStatus::Missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory.string());
        EXPECT_EQ(checkDirectory(c.directory), c.status);
        // The folder on disk must agree with the status reported.
        EXPECT_EQ(fs::is_directory(c.directory), c.status != DirectoryStatus::Missing);
    }
}

// $HOME/linvale is a default folder too and is made along with the missing HOME. With HOME
// pointing at a plain file, a default folder cannot be made and comes back as Missing.
TEST_F(AppSettings, DirectoryCheckMakesTheHomeFolderToo) {
    EXPECT_EQ(checkDirectory(linvale()), DirectoryStatus::Created);
    std::ofstream(m_dir / "home" / "blocker") << "a file";
    const test::ScopedEnv blocked({{"HOME", (m_dir / "home" / "blocker").c_str()}});
    EXPECT_EQ(checkDirectory(m_dir / "home" / "blocker" / "linvale" / "data"),
              DirectoryStatus::Missing)
        << "a default folder that cannot be made";
}

// The startup check makes the default folders, then lists dialog folders that do not exist in the
// order Open, DataRecorderToPc, Import; the Export folder is never checked. An empty
// DataRecorderToPc folder counts as missing, which makes three entries with it in the middle. The
// message and the chooser title are built from the label.
TEST_F(AppSettings, StartupCheckNamesTheMissingDialogFolders) {
    ApplicationSettings s = loadApplicationSettings(machineProfile());
    EXPECT_TRUE(checkStartupDirectories(s).empty()) << "the default folders are made";
    EXPECT_TRUE(fs::is_directory(linvale() / "data"));
    EXPECT_TRUE(fs::is_directory(linvale() / "download"));

    s.dialog(P::Open).directory = (m_dir / "gone").string();
    s.dialog(P::Import).directory = (m_dir / "usb").string();
    s.dialog(P::Export).directory = (m_dir / "never checked").string();
    const std::vector<MissingDirectory> missing = checkStartupDirectories(s);
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_EQ(missing[0].purpose, P::Open);
    EXPECT_EQ(missing[0].message(), "Linvale data directory \"" + (m_dir / "gone").string() +
                                        "\" doesn't exist. Please specify.");
    EXPECT_EQ(missing[0].chooserTitle(), "Specify Linvale data directory.");
    EXPECT_EQ(missing[1].purpose, P::Import);
    EXPECT_EQ(missing[1].label, "Linvale import directory");
    EXPECT_EQ(missing[1].directory, (m_dir / "usb").string());

    s.dialog(P::DataRecorderToPc).directory = "";
    ASSERT_EQ(checkStartupDirectories(s).size(), 3u);
    EXPECT_EQ(checkStartupDirectories(s)[1].label, "Linvale download directory");
}

// ---- Names of new and imported jobs ----------------------------------------

TEST_F(AppSettings, NewJobNamesCountWithinOneRun) {
    // Names come from a counter in each JobNames object, padded to two digits and going on past
    // nine (job10). The disk is not looked at here, since the folder does not exist.
    const fs::path data = "/srv/Survey Data";
    JobNames names;
    std::vector<std::string> got;
    for (int i = 0; i < 11; ++i) {
        got.push_back(names.nextNewJob(data).string());
    }
    EXPECT_EQ(got.front(), "/srv/Survey Data/job00.lvj");
    EXPECT_EQ(got[1], "/srv/Survey Data/job01.lvj");
    EXPECT_EQ(got[9], "/srv/Survey Data/job09.lvj");
    EXPECT_EQ(got[10], "/srv/Survey Data/job10.lvj") << "the eleventh";
    // The extension comes from the pattern as written (".LVJ"), and "*.*" gives ".lvj".
    EXPECT_EQ(names.nextNewJob(data, "*.LVJ").filename(), "job11.LVJ");
    EXPECT_EQ(names.nextNewJob(data, "*.*").filename(), "job12.lvj");

    JobNames nextRun;
    EXPECT_EQ(nextRun.nextNewJob(data).filename(), "job00.lvj") << "a counter per run";
    EXPECT_EQ(nextRun.nextNoname(data).filename(), "noname00.lvj") << "the two counters are apart";
}

// nextNoname skips files that already exist, and its counter carries on past them: with 02 and 03
// taken, the next name is 04 and then 05.
TEST_F(AppSettings, NonameNamesSkipFilesThatExist) {
    const fs::path data = m_dir / "Data";
    fs::create_directories(data);
    JobNames names;
    EXPECT_EQ(names.nextNoname(data), data / "noname00.lvj");
    EXPECT_EQ(names.nextNoname(data), data / "noname01.lvj");
    std::ofstream(data / "noname02.lvj") << "an older import";
    std::ofstream(data / "noname03.lvj") << "another";
    EXPECT_EQ(names.nextNoname(data), data / "noname04.lvj");
    EXPECT_EQ(names.nextNoname(data), data / "noname05.lvj");
}

// The name is cut at its first dot after any leading one ("a.b.asc" gives "a", ".hidden.raw" gives
// ".hidden"). Dots in folder names don't count, case is kept, and the data folder loses its
// trailing slash. A source ending in a slash, made of dots only or empty gives an empty path.
TEST_F(AppSettings, ImportTargetKeepsTheCaseOfFolderAndName) {
    struct Case {
        fs::path data;
        std::string_view source;
        fs::path target;
    };
    const Case cases[] = {
        {"/home/Ann/Survey Data", "/media/CARD/a.b.asc", "/home/Ann/Survey Data/a.lvj"},
        {"/home/Ann/Data/", "/media/CARD/North Field.RAW", "/home/Ann/Data/North Field.lvj"},
        {"/srv/data", "/in/dotted.dir/survey", "/srv/data/survey.lvj"},
        {"/srv/data", "survey.vxc", "/srv/data/survey.lvj"},
        {"/srv/data", "/in/.hidden.raw", "/srv/data/.hidden.lvj"},
        {"/srv/data", "/in/job.lvj", "/srv/data/job.lvj"},
        {"/srv/data", "/in/folder/", ""},
        {"/srv/data", "/in/...", ""},
        {"/srv/data", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(importTargetPath(c.data, c.source), c.target);
    }
}

// The question differs only in whether the existing job is open, which adds closing it to the
// 'Yes' choice.
TEST_F(AppSettings, ImportTargetQuestion) {
    EXPECT_EQ(importTargetQuestion(false),
              "The Linvale file for the selected import file already exists.\n"
              "Select 'Yes' to overwrite the Linvale file.\n"
              "Select 'No' and Linvale will generate a new name for the file.\n"
              "Select 'Cancel' to abort.");
    EXPECT_EQ(importTargetQuestion(true),
              "The Linvale file for the selected import file is currently open.\n"
              "Select 'Yes' to close and overwrite the Linvale file.\n"
              "Select 'No' and Linvale will generate a new name for the file.\n"
              "Select 'Cancel' to abort.");
}

}  // namespace
}  // namespace linvale::frontend
