// The INI file reader of the setup helper: "[Section]" lines and
// "Key=Value" lines. Sections and keys compare without regard to ASCII
// case and the first occurrence of a key wins; blanks around names and
// values are removed, then one pair of enclosing double quotes; lines
// beginning with ";" or "#" are comments; lines end with LF or CR LF. A
// value ends at a zero byte.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace regprime {

class IniFile {
  public:
    // Files are read up to this size; the rest is left unread.
    static constexpr std::size_t kLargest = 1 << 20;

    static IniFile parse(std::string_view text);
    // nullopt when the file cannot be read.
    static std::optional<IniFile> load(const std::filesystem::path& path);

    // The value of a key; nullopt when the section or the key is missing.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

  private:
    std::unordered_map<std::string, std::string> m_values;  // "section\nkey" in lower case
};

}  // namespace regprime
