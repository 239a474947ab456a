// The default Chartix symbol and line, kept in the settings store below the
// host's registry base under "CodeList\Default\Symbol" and
// "CodeList\Default\Line".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "linvale/platform/settings_store.h"
#include "tool_settings.h"

namespace tagsmith {

inline constexpr std::string_view kSymbolKey = "CodeList\\Default\\Symbol";
inline constexpr std::string_view kLineKey = "CodeList\\Default\\Line";

// One default as stored; a value missing or of the wrong type has the
// default shown. The size is kept in the slot of the entry's own size type
// (paper, ground or scale); with an unset size type no size is taken.
struct DefaultChartix {
    std::string MapRef;
    std::int32_t SizeType = -1;  // 0 paper, 1 ground, 2 scale, -1 unset
    double paperSize = 0.0;
    double groundSize = 0.0;
    double scaleSize = 0.0;
    std::int32_t LineType = -1;   // line only: 0 simple, 1 custom, -1 unset
    std::int32_t PlineType = -1;  // line only: 0 2D, 1 3D, -1 unset
    std::int32_t Smooth = 0;      // line only
    std::string Layer;

    // The size of the entry's size type; 0 when it is unset.
    double size() const;
};

struct DefaultCodes {
    DefaultChartix symbol;
    DefaultChartix line;
};

// The defaults below `registryBase` (a key path ending with a backslash).
DefaultCodes readDefaultCodes(const linvale::platform::SettingsStore& store,
                              std::string_view registryBase);
DefaultCodes readDefaultCodes(const ToolSettings& settings, std::string_view registryBase);

// The outcome of writing the defaults: the message of the first value that
// was refused (empty when none), and whether the store failed a write.
struct DefaultsWrite {
    std::string refusal;
    bool storeFailed = false;
    bool ok() const { return refusal.empty() && !storeFailed; }
};

// What the default window's OK does: checks the symbol's layer, name, size
// type and size, then the line's layer, name, size type, width, line type
// and polyline type, writing each value once it passed, and stops at the
// first that fails (the values written before stay written). The size is
// written as "%f". The polyline type and Smooth are written last, and the
// polyline type is checked only for a simple line.
DefaultsWrite writeDefaultCodes(linvale::platform::SettingsStore& store,
                                std::string_view registryBase, const DefaultCodes& codes);
DefaultsWrite writeDefaultCodes(ToolSettings& settings, std::string_view registryBase,
                                const DefaultCodes& codes);

// The settings the library keeps below the host's registry base: where the
// desktop program keeps its own (ToolSettings::forProgram).
ToolSettings defaultsStore();

}  // namespace tagsmith
