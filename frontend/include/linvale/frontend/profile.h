// The program's settings, as the desktop program and linvale-cli read and
// write them: sections under "Software\Quarn\Linvale\" in the machine hive
// when it can be written, otherwise in the user hive.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linvale/platform/settings_store.h"
#include "linvale/records.h"

namespace linvale::frontend {

inline constexpr std::string_view kSettingsRoot = "Software\\Quarn\\Linvale\\";

class Profile {
  public:
    // The hive the program uses: the machine hive when it is writable, else
    // the user hive. Reading from the user hive falls back to the machine
    // hive for a value the user hive lacks, which is what the program reads
    // once it has copied the machine settings into the user hive.
    static Profile forProgram();
    Profile(platform::SettingsStore primary, platform::Hive hive);

    platform::Hive hive() const { return m_hive; }

    // The default when the value is missing or of the other type.
    std::int32_t getInt(std::string_view section, std::string_view value,
                        std::int32_t fallback) const;
    // The default when the value is missing or longer than 1024 characters.
    std::string getString(std::string_view section, std::string_view value,
                          std::string_view fallback) const;
    bool writeInt(std::string_view section, std::string_view value, std::int32_t number);
    bool writeString(std::string_view section, std::string_view value, std::string_view text);

    // The values of a whole section; in the user hive, the machine hive's
    // when the user hive lacks the section (an emptied one stays empty).
    std::optional<std::vector<platform::NamedValue>> readSection(std::string_view section) const;
    // The settings file a section is read from: this profile's hive, or the
    // machine hive a user hive falls back to; nullopt when neither has it.
    std::optional<std::filesystem::path> sectionFile(std::string_view section) const;
    // Several sections (KeyUpdate::key names the section) in one atomic write.
    bool update(std::vector<platform::KeyUpdate> updates);

  private:
    platform::SettingsStore m_store;
    platform::Hive m_hive;
};

// The default job settings of new jobs, from section "Settings". The
// settings file is a text anyone can edit: a unit letter, mode or factor the
// program cannot use takes its default.
JobSettings loadDefaultJobSettings(const Profile& profile);

}  // namespace linvale::frontend
