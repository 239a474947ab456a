#include "defaults.h"

#include "linvale/platform/text.h"

namespace tagsmith {

namespace {

// Texts are read into a buffer of 1024 bytes: a longer one does not fit
// and counts as missing.
constexpr std::size_t kTextBuffer = 1024;

std::string readText(const linvale::platform::SettingsStore& store, const std::string& key,
                     std::string_view name, std::string_view fallback) {
    const auto value = store.readString(key, name);
    if (!value || value->size() >= kTextBuffer) {
        return std::string(fallback);
    }
    return *value;
}

std::int32_t readNumber(const linvale::platform::SettingsStore& store, const std::string& key,
                        std::string_view name, std::int32_t fallback) {
    const auto value = store.readDword(key, name);
    return value ? static_cast<std::int32_t>(*value) : fallback;
}

DefaultChartix readEntry(const linvale::platform::SettingsStore& store, const std::string& key,
                         bool line) {
    DefaultChartix entry;
    entry.MapRef = readText(store, key, "MapRef", "");
    entry.SizeType = readNumber(store, key, "SizeType", -1);
    const double size = linvale::platform::leadingNumber(readText(store, key, "Size", "1.0"));
    switch (entry.SizeType) {
        case 0:
            entry.paperSize = size;
            break;
        case 1:
            entry.groundSize = size;
            break;
        case 2:
            entry.scaleSize = size;
            break;
        default:
            break;
    }
    if (line) {
        entry.LineType = readNumber(store, key, "LineType", -1);
        entry.PlineType = readNumber(store, key, "PlineType", -1);
        entry.Smooth = readNumber(store, key, "Smooth", 0);
    }
    entry.Layer = readText(store, key, "Layer", "");
    return entry;
}

}  // namespace

double DefaultChartix::size() const {
    switch (SizeType) {
        case 0:
            return paperSize;
        case 1:
            return groundSize;
        case 2:
            return scaleSize;
        default:
            return 0.0;
    }
}

DefaultCodes readDefaultCodes(const linvale::platform::SettingsStore& store,
                              std::string_view registryBase) {
    const std::string base(registryBase);
    DefaultCodes codes;
    codes.symbol = readEntry(store, base + std::string(kSymbolKey), false);
    codes.line = readEntry(store, base + std::string(kLineKey), true);
    return codes;
}

linvale::platform::SettingsStore defaultsStore() {
    return linvale::platform::SettingsStore::forHive(linvale::platform::Hive::Machine);
}

}  // namespace tagsmith
