/*
 * Wraps a settings store with an optional fallback store. Reads try the main store and consult the
 * fallback only when the main store holds nothing for that key and name. Writes go to the main
 * store alone.
 */
#include "tool_settings.h"

namespace tagsmith {

using linvale::platform::Hive;
using linvale::platform::RegistryValue;
using linvale::platform::SettingsStore;

ToolSettings::ToolSettings(SettingsStore store) : m_store(std::move(store)) {}

ToolSettings::ToolSettings(SettingsStore store, SettingsStore fallback)
    : m_store(std::move(store)), m_fallback(std::move(fallback)) {}

// A writable machine store is used alone. Otherwise settings are written to the user store and
// read from it, with the machine store as fallback.
ToolSettings ToolSettings::forProgram() {
    SettingsStore machine = SettingsStore::forHive(Hive::Machine);
    if (machine.isWritable()) {
        return ToolSettings(std::move(machine));
    }
    return ToolSettings(SettingsStore::forHive(Hive::User), std::move(machine));
}

std::optional<RegistryValue> ToolSettings::read(std::string_view key, std::string_view name) const {
    std::optional<RegistryValue> value = m_store.read(key, name);
    if (!value && m_fallback) {
        value = m_fallback->read(key, name);
    }
    return value;
}

std::optional<std::uint32_t> ToolSettings::readDword(std::string_view key,
                                                     std::string_view name) const {
    const auto value = read(key, name);
    // A value found in the main store with the wrong type gives nullopt, and the fallback is not
    // consulted, because read falls back only when nothing is found.
    if (!value || value->type != RegistryValue::Type::Dword) {
        return std::nullopt;
    }
    return value->number;
}

std::optional<std::string> ToolSettings::readString(std::string_view key,
                                                    std::string_view name) const {
    const auto value = read(key, name);
    if (!value || value->type != RegistryValue::Type::String) {
        return std::nullopt;
    }
    return value->text;
}

bool ToolSettings::writeDword(std::string_view key, std::string_view name, std::uint32_t value) {
    return m_store.writeDword(key, name, value);
}

bool ToolSettings::writeString(std::string_view key, std::string_view name, std::string_view text) {
    return m_store.writeString(key, name, text);
}

}  // namespace tagsmith
