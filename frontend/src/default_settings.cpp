/*
 * Reads and writes the program's settings through a Profile bound to one settings store, and
 * builds the default JobSettings from it. Profile::forProgram uses the machine-wide store when it
 * is writable and the per-user store otherwise. Every section name is prefixed with kSettingsRoot
 * before it reaches the store. A per-user profile falls back to the machine store when reading
 * values, sections or section files the user store lacks. Writes and updates go only to the bound
 * store. loadDefaultJobSettings reads the "Settings" section and forces each value into the range
 * JobSettings expects.
 */
#include <charconv>
#include <cstring>
#include <optional>

#include "linvale/frontend/profile.h"
#include "stored_number.h"

namespace linvale::frontend {

namespace {

// Stored text longer than this is treated as absent and replaced by the fallback.
constexpr std::size_t kMaxText = 1024;

std::string keyOf(std::string_view section) {
    // No separator is added: section "Settings" becomes kSettingsRoot followed directly by
    // "Settings".
    std::string key(kSettingsRoot);
    key += section;
    return key;
}

// The first character of a stored unit ("Meters" is 'M'), upper-cased; the
// first of `letters` when it is none of them or the text is empty.
char unitLetter(std::string_view stored, std::string_view letters) {
    // Example: "Yards" gives 'Y', which is not in "FMN", so the result is 'F'. letters must not be
    // empty, since front() is read.
    if (!stored.empty()) {
        char c = stored.front();
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        if (letters.find(c) != std::string_view::npos) {
            return c;
        }
    }
    return letters.front();
}

std::int32_t zeroOrOne(std::int32_t value) {
    // Every value but 1, negatives included, becomes 0.
    return value == 1 ? 1 : 0;
}

}  // namespace

Profile::Profile(platform::SettingsStore primary, platform::Hive hive)
    : m_store(std::move(primary)), m_hive(hive) {}

Profile Profile::forProgram() {
    auto machine = platform::SettingsStore::forHive(platform::Hive::Machine);
    if (machine.isWritable()) {
        return Profile(std::move(machine), platform::Hive::Machine);
    }
    return Profile(platform::SettingsStore::forHive(platform::Hive::User), platform::Hive::User);
}

std::int32_t Profile::getInt(std::string_view section, std::string_view value,
                             std::int32_t fallback) const {
    const std::string key = keyOf(section);
    std::optional<std::uint32_t> number = m_store.readDword(key, value);
    // The machine store is consulted only when the user store has no value of that name at all. A
    // value of another type there gives the fallback argument instead.
    if (!number && m_hive == platform::Hive::User && !m_store.read(key, value)) {
        number = platform::SettingsStore::forHive(platform::Hive::Machine).readDword(key, value);
    }
    // The dword is cast back to signed, so 0xFFFFFFFF reads as -1.
    return number ? static_cast<std::int32_t>(*number) : fallback;
}

std::string Profile::getString(std::string_view section, std::string_view value,
                               std::string_view fallback) const {
    const std::string key = keyOf(section);
    std::optional<std::string> text = m_store.readString(key, value);
    if (!text && m_hive == platform::Hive::User && !m_store.read(key, value)) {
        text = platform::SettingsStore::forHive(platform::Hive::Machine).readString(key, value);
    }
    // The length limit also applies to text read from the machine store.
    if (!text || text->size() > kMaxText) {
        return std::string(fallback);
    }
    return *text;
}

bool Profile::writeInt(std::string_view section, std::string_view value, std::int32_t number) {
    // A negative number is stored as its two's-complement dword and reads back unchanged through
    // getInt.
    return m_store.writeDword(keyOf(section), value, static_cast<std::uint32_t>(number));
}

bool Profile::writeString(std::string_view section, std::string_view value, std::string_view text) {
    return m_store.writeString(keyOf(section), value, text);
}

std::optional<std::vector<platform::NamedValue>> Profile::readSection(
    std::string_view section) const {
    const std::string key = keyOf(section);
    std::optional<std::vector<platform::NamedValue>> values = m_store.readKey(key);
    if (!values && m_hive == platform::Hive::User) {
        values = platform::SettingsStore::forHive(platform::Hive::Machine).readKey(key);
    }
    return values;
}

std::optional<std::filesystem::path> Profile::sectionFile(std::string_view section) const {
    const std::string key = keyOf(section);
    // The bound store's own file is reported first, and the machine file only when the user store
    // lacks the section.
    if (m_store.readKey(key)) {
        return m_store.path();
    }
    if (m_hive == platform::Hive::User) {
        const auto machine = platform::SettingsStore::forHive(platform::Hive::Machine);
        if (machine.readKey(key)) {
            return machine.path();
        }
    }
    return std::nullopt;
}

bool Profile::update(std::vector<platform::KeyUpdate> updates) {
    for (platform::KeyUpdate& update : updates) {
        // The keys are rewritten on this by-value copy, so the caller's vector keeps its section
        // names.
        update.key = keyOf(update.key);
    }
    return m_store.update(updates);
}

JobSettings loadDefaultJobSettings(const Profile& profile) {
    JobSettings s;
    // Zeroing leaves every field not set below at 0.
    std::memset(&s, 0, sizeof s);
    s.dist_unit = unitLetter(profile.getString("Settings", "Distance", "F"), "FMN");
    s.angle_unit = unitLetter(profile.getString("Settings", "Angle", "D"), "DGML");
    const std::int32_t va = profile.getInt("Settings", "VA", 0);
    // A VA outside 0 to 3 becomes 0.
    s.zero_va = va >= 0 && va <= 3 ? va : 0;
    s.scale_adjust = profile.getInt("Settings", "MapOn", 0) != 0 ? 1 : 0;
    s.scale_factor =
        positiveNumber(profile.getString("Settings", "MapFactor", "1.0000")).value_or(1.0);
    // Unlike the other switches, C&R defaults to on.
    s.cr_adjust = profile.getInt("Settings", "C&ROn", 1) != 0 ? 1 : 0;
    s.cr_coefficient =
        positiveNumber(profile.getString("Settings", "C&RFactor", "0.132")).value_or(0.132);
    s.sea_level_adjust = profile.getInt("Settings", "SeaOn", 0) != 0 ? 1 : 0;
    s.coord_order = zeroOrOne(profile.getInt("Settings", "CoordOrder", 0));
    s.ha_raw_data = profile.getInt("Settings", "HA", 0) != 0 ? 1 : 0;
    s.zero_azimuth = zeroOrOne(profile.getInt("Settings", "Azimuth", 0));
    return s;
}

}  // namespace linvale::frontend
