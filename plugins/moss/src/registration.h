// The plug-in's entry in the settings store: under the key of the plug-ins,
// its ProgID names the library's path.
#pragma once

#include <string>
#include <string_view>

#include "linvale/platform/settings_store.h"

namespace gridferry {

inline constexpr std::string_view kPluginsKey = "Software\\Quarn\\Linvale\\Plugins";
inline constexpr std::string_view kProgId = "Gridferry.clsGridferry";

// The hive the registration goes to: the machine hive when it can be
// written, else the user hive.
linvale::platform::SettingsStore registrationStore();

// 0, or -1 when the hive cannot be written.
int registerServer(const std::string& libraryPath);
int unregisterServer();

}  // namespace gridferry
