// Where the code list tool keeps its settings (the default Chartix symbol
// and line, the serial port of the upload, the export folder): where the
// desktop program keeps its own. That is the machine hive when it can be
// written, else the user hive; reading the user hive falls back to the
// machine hive for a value it does not hold.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "linvale/platform/settings_store.h"

namespace tagsmith {

class ToolSettings {
  public:
    // Reads and writes `store` alone.
    explicit ToolSettings(linvale::platform::SettingsStore store);
    // Reads and writes `store`; a value `store` lacks (of any type) is read
    // from `fallback`.
    ToolSettings(linvale::platform::SettingsStore store, linvale::platform::SettingsStore fallback);

    // The program's rule, from the hives the environment names.
    static ToolSettings forProgram();

    std::optional<linvale::platform::RegistryValue> read(std::string_view key,
                                                         std::string_view name) const;
    std::optional<std::uint32_t> readDword(std::string_view key, std::string_view name) const;
    std::optional<std::string> readString(std::string_view key, std::string_view name) const;

    bool writeDword(std::string_view key, std::string_view name, std::uint32_t value);
    bool writeString(std::string_view key, std::string_view name, std::string_view text);

    const linvale::platform::SettingsStore& store() const { return m_store; }

  private:
    linvale::platform::SettingsStore m_store;
    std::optional<linvale::platform::SettingsStore> m_fallback;
};

}  // namespace tagsmith
