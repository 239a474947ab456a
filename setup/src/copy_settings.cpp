/*
 * Moves an older installation's INI settings into the machine hive. settingsUpdates reads a fixed
 * list of sections and names through the Updates helper. Updates turns each value into a text or
 * Dword RegistryValue under "Software\Quarn\Linvale\<section>" and gathers these values into
 * KeyUpdates. copySettings loads the INI and does nothing unless Setup/Done is non-empty. It then
 * writes all updates in one machine.update call, and deletes the INI only after that call
 * succeeds, so a failed write leaves the file in place.
 */
#include "copy_settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "linvale/platform/text.h"

namespace regprime {

namespace {

using linvale::platform::KeyUpdate;
using linvale::platform::NamedValue;
using linvale::platform::RegistryValue;

// The longest text taken from the INI; read cuts longer values to this size.
constexpr std::size_t kLongestText = 1024;
constexpr std::string_view kRoot = "Software\\Quarn\\Linvale\\";

// The INI values of one section, gathered into the update of its key.
class Updates {
  public:
    explicit Updates(const IniFile& ini) : m_ini(ini) {}

    // A text as the INI gives it, or `fallback` when it is missing.
    std::string read(std::string_view section, std::string_view name,
                     std::string_view fallback) const {
        std::string text = m_ini.value(section, name).value_or(std::string(fallback));
        if (text.size() > kLongestText) {
            text.resize(kLongestText);
        }
        return text;
    }
    // An integer: the number at the start of the value (0 when there is
    // none), or `fallback` when the value is missing.
    std::int32_t readInt(std::string_view section, std::string_view name,
                         std::int32_t fallback) const {
        const std::optional<std::string> text = m_ini.value(section, name);
        if (!text) {
            return fallback;
        }
        const char* p = text->c_str();
        while (*p == ' ' || *p == '\t') {
            ++p;
        }
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+') {
            ++p;
        }
        long long value = 0;
        // Parses like atoi but clamps: "  -42abc" gives -42 and "abc" gives 0. "99999999999" stops
        // growing at 2147483647, so a negative result is never below -2147483647.
        for (; *p >= '0' && *p <= '9'; ++p) {
            value = value * 10 + (*p - '0');
            if (value > std::numeric_limits<std::int32_t>::max()) {
                value = std::numeric_limits<std::int32_t>::max();
            }
        }
        return static_cast<std::int32_t>(negative ? -value : value);
    }

    void text(std::string_view section, std::string_view name, std::string text) {
        RegistryValue value;
        value.text = std::move(text);
        add(section, name, std::move(value));
    }
    void number(std::string_view section, std::string_view name, std::int32_t number) {
        RegistryValue value;
        value.type = RegistryValue::Type::Dword;
        // A negative number keeps its bit pattern, so -1 is stored as 0xFFFFFFFF.
        value.number = static_cast<std::uint32_t>(number);
        add(section, name, std::move(value));
    }
    // A text the INI gives; a missing or empty one is not written, so the
    // program keeps its own.
    void textIfAny(std::string_view section, std::string_view name) {
        std::string value = read(section, name, "");
        if (!value.empty()) {
            text(section, name, std::move(value));
        }
    }
    void copyText(std::string_view section, std::string_view name, std::string_view fallback) {
        text(section, name, read(section, name, fallback));
    }
    void copyInt(std::string_view section, std::string_view name, std::int32_t fallback) {
        number(section, name, readInt(section, name, fallback));
    }
    // A real, written as "%.*f".
    void copyReal(std::string_view section, std::string_view name, std::string_view fallback,
                  int decimals) {
        const double value = linvale::platform::leadingNumber(read(section, name, fallback));
        // The value passes through a double, so the stored text always has exactly `decimals`
        // digits after the point.
        text(section, name, linvale::platform::strprintf("%.*f", decimals, value));
    }
    // The first character of a text; an empty one gives the default.
    void copyLetter(std::string_view section, std::string_view name, std::string_view fallback) {
        const std::string value = read(section, name, fallback);
        // A value of "Feet" is stored as "F"; an empty value, whether read or given as the
        // fallback, stores the fallback.
        text(section, name, value.empty() ? std::string(fallback) : value.substr(0, 1));
    }

    std::vector<KeyUpdate> take() { return std::move(m_updates); }

  private:
    void add(std::string_view section, std::string_view name, RegistryValue value) {
        const std::string key = std::string(kRoot) + std::string(section);
        // Only a run of consecutive values from one section shares a KeyUpdate. A section that
        // comes back later, such as "Dir" in settingsUpdates, gets a second update for the same
        // key.
        if (m_updates.empty() || m_updates.back().key != key) {
            m_updates.push_back(KeyUpdate{key, {}, false});
        }
        m_updates.back().values.push_back(NamedValue{std::string(name), std::move(value)});
    }

    const IniFile& m_ini;
    std::vector<KeyUpdate> m_updates;
};

bool lackOfAccess(int error) {
    // These are errors of permission or of a read-only file system; deleteIni stops at them
    // instead of trying the second place.
    return error == EACCES || error == EPERM || error == EROFS;
}

}  // namespace

IniPlaces IniPlaces::standard() {
    const char* ini = std::getenv("LINVALE_INI");
    // An unset or empty LINVALE_INI falls back to the /etc path. The /usr/share path is only a
    // second place for deletion; copySettings never reads it.
    return IniPlaces{ini != nullptr && *ini != '\0' ? ini : "/etc/linvale/linvale.ini",
                     "/usr/share/linvale/linvale.ini"};
}

std::vector<KeyUpdate> settingsUpdates(const IniFile& ini) {
    Updates u(ini);
    for (const char* name : {"Open", "TransDataPC", "Import"}) {
        u.textIfAny("Dir", name);
    }
    for (const char* name : {"DRtoPC", "PCtoDR", "Import"}) {
        u.textIfAny("Data Recorder", name);
    }
    for (const char* name : {"App", "Data", "Download"}) {
        u.textIfAny("Dir", name);
    }
    for (const char* name : {"RC1",          "VXA",          "VXB",         "VXC",
                             "ASCII",        "DXF",          "Quarn Raw",   "Open Quarn Raw",
                             "All",          "RaptorA DB",   "SDR2X",       "SDR33",
                             "TDS",          "FBK",          "TRPS",        "VXGEMRGNCIMP",
                             "VXGEMRGNCLVJ", "Quarn Raw2",   "LandSoft",    "RaptorB DB",
                             "VXHEMRGNCIMP", "VXHEMRGNCLVJ", "VXH PREINST", "Civilsoft"}) {
        u.textIfAny("Ext", name);
    }
    u.copyInt("Window", "Num", 4);
    u.textIfAny("Help", "Path");
    u.textIfAny("Font", "Name");
    u.copyInt("Font", "Size", 12);
    // The port and baud fields hold five characters.
    u.text("Comms", "Port", u.read("Comms", "Port", "COM1").substr(0, 5));
    u.text("Comms", "Baud", u.read("Comms", "Baud", "4800").substr(0, 5));
    u.copyLetter("Settings", "Distance", "F");
    u.copyLetter("Settings", "Angle", "D");
    u.copyInt("Export Settings", "Code", 1);
    u.copyReal("Export Settings", "TextHeight", "1.0000", 6);
    u.copyInt("Export Settings", "Stakeout", 0);
    u.copyInt("Export Settings", "Precision", 4);
    const std::int32_t va = u.readInt("Settings", "VA", 0);
    // Only 1 to 3 are kept; for example, 5 or -1 is stored as 0.
    u.number("Settings", "VA", va >= 1 && va <= 3 ? va : 0);
    u.copyInt("Settings", "MapOn", 0);
    u.copyReal("Settings", "MapFactor", "1.0000", 4);
    u.copyInt("Settings", "C&ROn", 1);
    u.copyReal("Settings", "C&RFactor", "0.132", 3);
    for (const char* name : {"SeaOn", "CoordOrder", "HA", "Azimuth"}) {
        u.copyInt("Settings", name, 0);
    }
    // Done is written last, and it is always non-empty here, because copySettings checks it before
    // building the updates.
    u.copyText("Setup", "Done", "");
    return u.take();
}

int removeFile(const std::filesystem::path& path) {
    // Returns 0 on success, or the errno left by the failed remove, which is the form deleteIni
    // expects from its remover.
    return std::remove(path.c_str()) == 0 ? 0 : errno;
}

int deleteIni(const IniPlaces& places, const FileRemover& remove) {
    // Tries the configured INI first and then the system one. The result is 1 when either file is
    // removed, 3 at the first access error, and 2 when both attempts fail otherwise, for example
    // when both files are missing with ENOENT.
    for (const std::filesystem::path& path : {places.ini, places.systemIni}) {
        const int error = remove(path);
        if (error == 0) {
            return 1;
        }
        if (lackOfAccess(error)) {
            return 3;
        }
    }
    return 2;
}

int copySettings(const IniPlaces& places, linvale::platform::SettingsStore& machine,
                 const FileRemover& remove) {
    const std::optional<IniFile> ini = IniFile::load(places.ini);
    // An INI that does not load, and a Done value that is absent or empty, both give 0 and write
    // nothing.
    if (!ini || ini->value("Setup", "Done").value_or("").empty()) {
        return 0;
    }
    if (!machine.update(settingsUpdates(*ini))) {
        return -1;
    }
    return deleteIni(places, remove);
}

}  // namespace regprime
