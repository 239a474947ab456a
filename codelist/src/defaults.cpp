/*
 * Reads and writes the default symbol and line under the registry base plus kSymbolKey or
 * kLineKey. Templates let the platform SettingsStore and ToolSettings share one logic through the
 * public overloads. Reading falls back value by value. Writing checks and writes in the window's
 * order and stops at the first refusal or store failure, so values written before that point stay
 * written.
 */
#include "defaults.h"

#include "linvale/platform/text.h"

namespace tagsmith {

namespace {

// Texts are read into a buffer of 1024 bytes: a longer one does not fit
// and counts as missing.
constexpr std::size_t kTextBuffer = 1024;

template <typename Store>
std::string readText(const Store& store, const std::string& key, std::string_view name,
                     std::string_view fallback) {
    const auto value = store.readString(key, name);
    // The text must be shorter than the buffer: a 1023-byte text is kept, while a 1024-byte text
    // falls back.
    if (!value || value->size() >= kTextBuffer) {
        return std::string(fallback);
    }
    return *value;
}

template <typename Store>
std::int32_t readNumber(const Store& store, const std::string& key, std::string_view name,
                        std::int32_t fallback) {
    const auto value = store.readDword(key, name);
    // The stored DWORD is converted to a signed value, so 0xFFFFFFFF reads as -1.
    return value ? static_cast<std::int32_t>(*value) : fallback;
}

template <typename Store>
DefaultChartix readEntry(const Store& store, const std::string& key, bool line) {
    DefaultChartix entry;
    entry.MapRef = readText(store, key, "MapRef", "");
    // A missing SizeType reads as -1, which matches no case below, so the size that was read is
    // dropped.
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
    // The line-only fields are read only for the line entry; the symbol entry keeps its struct
    // defaults.
    if (line) {
        entry.LineType = readNumber(store, key, "LineType", -1);
        entry.PlineType = readNumber(store, key, "PlineType", -1);
        entry.Smooth = readNumber(store, key, "Smooth", 0);
    }
    entry.Layer = readText(store, key, "Layer", "");
    return entry;
}

template <typename Store>
DefaultCodes readCodes(const Store& store, std::string_view registryBase) {
    const std::string base(registryBase);
    DefaultCodes codes;
    codes.symbol = readEntry(store, base + std::string(kSymbolKey), false);
    codes.line = readEntry(store, base + std::string(kLineKey), true);
    return codes;
}

// Writes the checked values of one entry in the window's order; false at the
// first refusal or store failure, recorded in `result`.
template <typename Store>
bool writeEntry(Store& store, const std::string& key, const DefaultChartix& entry, bool line,
                DefaultsWrite& result) {
    // refuse records the message for the window to show, and written records whether the store
    // accepted the value. Both hand back their answer so a caller can return it straight away.
    const auto refuse = [&result](const char* message) {
        result.refusal = message;
        return false;
    };
    const auto written = [&result](bool ok) {
        result.storeFailed = !ok;
        return ok;
    };
    // Each value is checked and then written before the next is looked at. A refusal on MapRef
    // therefore leaves Layer already written.
    if (entry.Layer.empty()) {
        return refuse(line ? "Please specify Line Layer." : "Please specify Symbol Layer.");
    }
    if (!written(store.writeString(key, "Layer", entry.Layer))) {
        return false;
    }
    if (entry.MapRef.empty()) {
        return refuse(line ? "Please specify Line Name." : "Please specify Symbol.");
    }
    if (!written(store.writeString(key, "MapRef", entry.MapRef))) {
        return false;
    }
    if (entry.SizeType < 0 || entry.SizeType > 2) {
        return refuse(line ? "Please specify Line Size Type." : "Please specify Symbol Size Type.");
    }
    if (!written(store.writeDword(key, "SizeType", static_cast<std::uint32_t>(entry.SizeType)))) {
        return false;
    }
    // The negated comparison also refuses NaN. size() returns 0.0 only for an invalid SizeType,
    // which has already been refused above.
    if (!(entry.size() > 0.0)) {
        return refuse(line ? "Please specify Line Size." : "Please specify Symbol Size.");
    }
    return written(store.writeString(key, "Size", linvale::platform::fixed(entry.size(), 6)));
}

template <typename Store>
DefaultsWrite writeCodes(Store& store, std::string_view registryBase, const DefaultCodes& codes) {
    const std::string base(registryBase);
    const std::string lineKey = base + std::string(kLineKey);
    DefaultsWrite result;
    // The symbol entry is written first; the line entry is written only when every value of the
    // symbol succeeded.
    if (!writeEntry(store, base + std::string(kSymbolKey), codes.symbol, false, result) ||
        !writeEntry(store, lineKey, codes.line, true, result)) {
        return result;
    }
    const DefaultChartix& line = codes.line;
    // LineType is checked only after the values both entries share have been written.
    if (line.LineType != 0 && line.LineType != 1) {
        result.refusal = "Please specify Line Type.";
        return result;
    }
    if (!store.writeDword(lineKey, "LineType", static_cast<std::uint32_t>(line.LineType))) {
        result.storeFailed = true;
        return result;
    }
    // PlineType is checked only for a simple line; for a custom line, whatever PlineType holds is
    // written as it stands.
    if (line.LineType == 0 && line.PlineType != 0 && line.PlineType != 1) {
        result.refusal = "Please specify Pline Line Type.";
        return result;
    }
    // Smooth is written without any check. If the PlineType write fails, || skips the Smooth
    // write, and storeFailed is set in either failing case.
    result.storeFailed =
        !store.writeDword(lineKey, "PlineType", static_cast<std::uint32_t>(line.PlineType)) ||
        !store.writeDword(lineKey, "Smooth", static_cast<std::uint32_t>(line.Smooth));
    return result;
}

}  // namespace

// Returns the size field that matches SizeType, and 0.0 for any other value.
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
    return readCodes(store, registryBase);
}

DefaultCodes readDefaultCodes(const ToolSettings& settings, std::string_view registryBase) {
    return readCodes(settings, registryBase);
}

DefaultsWrite writeDefaultCodes(linvale::platform::SettingsStore& store,
                                std::string_view registryBase, const DefaultCodes& codes) {
    return writeCodes(store, registryBase, codes);
}

DefaultsWrite writeDefaultCodes(ToolSettings& settings, std::string_view registryBase,
                                const DefaultCodes& codes) {
    return writeCodes(settings, registryBase, codes);
}

ToolSettings defaultsStore() {
    return ToolSettings::forProgram();
}

}  // namespace tagsmith
