/*
 * Builds settings keys under the Pegline or Linvale root and reads numbers and texts from the
 * machine hive. It falls back to the caller's default when a value is missing or unusable.
 */
#include "model/registry_root.h"

#include "model/library_state.h"
#include "linvale/platform/settings_store.h"

namespace linvale {

std::string registryKey(std::string_view subkey) {
    // The root is chosen again at each call, so changing the pegline switch redirects every later
    // read.
    std::string key = libraryState().peglineMode != 0 ? "Software\\Quarn\\Pegline\\"
                                                      : "Software\\Quarn\\Linvale\\";
    key += subkey;
    return key;
}

std::int32_t registryNumber(std::string_view subkey, std::string_view name, std::int32_t fallback) {
    const auto store = platform::SettingsStore::forHive(platform::Hive::Machine);
    const auto value = store.readDword(registryKey(subkey), name);
    return value ? static_cast<std::int32_t>(*value) : fallback;
}

std::string registryText(std::string_view subkey, std::string_view name,
                         std::string_view fallback) {
    const auto store = platform::SettingsStore::forHive(platform::Hive::Machine);
    const auto value = store.readString(registryKey(subkey), name);
    // A text of 1024 bytes or more is refused like a missing one, so a kept text fits 1024 bytes
    // with its terminator.
    if (!value || value->size() >= 1024) {
        return std::string(fallback);
    }
    return *value;
}

}  // namespace linvale
