// The settings store: Linvale's replacement for the Windows registry.
//
// Two hives, each one text file in the ".reg" form:
//
//     Windows Registry Editor Version 5.00
//
//     [Software\Quarn\Linvale\Settings]
//     "Distance"="M"
//     "VA"=dword:00000000
//
// The machine hive is $LINVALE_MACHINE_HIVE (default /etc/linvale/registry.reg),
// the user hive $LINVALE_USER_HIVE (default $XDG_CONFIG_HOME/linvale/registry.reg,
// or ~/.config/linvale/registry.reg). Key paths and value names compare without
// regard to ASCII case, as in the registry; the stored spelling is kept.
//
// Every read parses the file afresh, so the desktop program, the command-line
// tool and the setup helper always see each other's writes. Every write takes an
// advisory lock on "<file>.lock", re-reads the file, changes it and replaces it
// atomically (temporary file in the same folder + rename), so a reader never
// sees a half-written hive.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace linvale::platform {

enum class Hive { Machine, User };

// A value as stored: REG_SZ text or REG_DWORD number.
struct RegistryValue {
    enum class Type { String, Dword };
    Type type = Type::String;
    std::string text;          // Type::String
    std::uint32_t number = 0;  // Type::Dword
};

struct NamedValue {
    std::string name;
    RegistryValue value;
};

// The values to write into one key. With `replace` the key holds exactly
// these values afterwards (the others are removed, keys below it stay);
// without, they are set beside the key's others.
struct KeyUpdate {
    std::string key;
    std::vector<NamedValue> values;
    bool replace = false;
};

class SettingsStore {
  public:
    explicit SettingsStore(std::filesystem::path file);

    // The store of a hive at the path its environment variable or default names.
    static SettingsStore forHive(Hive hive);
    static std::filesystem::path hivePath(Hive hive);

    const std::filesystem::path& path() const { return m_path; }

    // nullopt when the file, the key or the value is missing, or the value has
    // another type than asked for (a text is no number, as in the registry).
    std::optional<RegistryValue> read(std::string_view key, std::string_view name) const;
    std::optional<std::uint32_t> readDword(std::string_view key, std::string_view name) const;
    std::optional<std::string> readString(std::string_view key, std::string_view name) const;
    // The values of a key in their stored order (values of other types than
    // text and number left out); nullopt when the key does not exist, an
    // empty list when it exists without values.
    std::optional<std::vector<NamedValue>> readKey(std::string_view key) const;

    // False when the hive cannot be written (folder or file not writable, disk
    // full); the file is then unchanged.
    bool writeDword(std::string_view key, std::string_view name, std::uint32_t value);
    bool writeString(std::string_view key, std::string_view name, std::string_view text);
    // Removes one value, or a whole key with everything below it.
    bool deleteValue(std::string_view key, std::string_view name);
    bool deleteKey(std::string_view key);
    // Every update in one write: the file holds all of them or, on failure,
    // none. A key, name or text the file cannot hold refuses the whole batch.
    bool update(const std::vector<KeyUpdate>& updates);

    // True when a write would be possible: the file, or its folder when the
    // file does not exist yet, is writable (the folder is created on write).
    bool isWritable() const;

  private:
    std::filesystem::path m_path;
};

}  // namespace linvale::platform
