/*
 * Parses INI text line by line into one flat map whose keys are the lower-cased section and key
 * joined by a newline; the value of a repeated key is not replaced. load refuses folders and
 * unreadable files, reads at most kLargest bytes and hands that text to parse. value folds its
 * arguments the same way, so lookups ignore ASCII case. Lines before the first section header
 * never reach the map.
 */
#include "ini_file.h"

#include <fstream>

namespace regprime {

namespace {

// Strips only spaces and tabs at both ends, and an all-blank view gives an empty view; for example
// " \ta b\t" has first 2 and last 4, so it gives "a b".
std::string_view trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Only A to Z are folded, so ("Dir", "App") becomes "dir\napp"; no parsed line holds a newline, so
// ("a b", "c") and ("a", "b c") cannot meet on one key.
std::string lookupKey(std::string_view section, std::string_view key) {
    std::string out;
    out.reserve(section.size() + key.size() + 1);
    for (const std::string_view part : {section, std::string_view("\n"), key}) {
        for (char c : part) {
            out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    return out;
}

}  // namespace

IniFile IniFile::parse(std::string_view text) {
    IniFile ini;
    std::string section;
    bool inSection = false;
    while (!text.empty()) {
        // Without a final LF the rest of the text is one line and remove_prefix empties it, which
        // ends the loop.
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // The CR of a CR LF end is dropped before trimming; a CR inside a line stays part of the
        // text.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        line = trim(line);
        // Comment marks are checked after trimming, so an indented ";" line is a comment as well.
        if (line.empty() || line.front() == ';' || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            // The name runs to the first ']', or to the end of the line when there is none, and
            // text after ']' is ignored; "[ Dir ]" has close 6, giving substr(1, 5) " Dir ", then
            // "Dir".
            const std::size_t close = line.find(']');
            section = std::string(trim(line.substr(
                1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
            inSection = true;
            continue;
        }
        const std::size_t equals = line.find('=');
        // Key lines before any header are dropped, and the value starts after the first '=', so
        // "Equals=a=b" gives "a=b".
        if (!inSection || equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = trim(line.substr(0, equals));
        std::string_view value = trim(line.substr(equals + 1));
        // Only one enclosing pair goes, and a lone '"' stays because the size must be at least 2;
        // "\"\"\"" gives "\"".
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        value = value.substr(0, value.find('\0'));
        // emplace keeps an existing entry, so the first occurrence wins, even when "[Dir]" and
        // "[dir]" appear as separate headers.
        ini.m_values.emplace(lookupKey(section, key), std::string(value));
    }
    return ini;
}

std::optional<IniFile> IniFile::load(const std::filesystem::path& path) {
    std::error_code error;
    // The error_code overload does not throw; when the check fails, the open below decides.
    if (std::filesystem::is_directory(path, error)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // One read of at most kLargest bytes; a shorter file stops early without setting bad, and
    // gcount trims the buffer to what arrived.
    std::string text(kLargest, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) {
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(in.gcount()));
    return parse(text);
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    const auto found = m_values.find(lookupKey(section, key));
    if (found == m_values.end()) {
        return std::nullopt;
    }
    return found->second;
}

}  // namespace regprime
