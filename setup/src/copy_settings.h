// CopyRegprime: the settings of an older installation's INI file copied
// into the machine hive.
#pragma once

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ini_file.h"
#include "linvale/platform/settings_store.h"

namespace regprime {

// Where the INI file is: read from `ini`; when it cannot be deleted there
// (other than for lack of access), `systemIni` is tried.
struct IniPlaces {
    std::filesystem::path ini;
    std::filesystem::path systemIni;
    // $LINVALE_INI or /etc/linvale/linvale.ini; /usr/share/linvale/linvale.ini.
    static IniPlaces standard();
};

// The values written for an INI file, key by key in the order they are
// written ("Software\Quarn\Linvale\<Section>"), "Setup" "Done" last.
std::vector<linvale::platform::KeyUpdate> settingsUpdates(const IniFile& ini);

// Removes a file: 0 or the error number.
using FileRemover = std::function<int(const std::filesystem::path&)>;
int removeFile(const std::filesystem::path& path);

// Step 5: 1 deleted, 3 refused for lack of access, 2 otherwise.
int deleteIni(const IniPlaces& places, const FileRemover& remove = removeFile);

// The whole CopyRegprime: 0 nothing to copy, 1, 2, 3 copied (see
// deleteIni), -1 the hive could not be written (nothing was).
int copySettings(const IniPlaces& places, linvale::platform::SettingsStore& machine,
                 const FileRemover& remove = removeFile);

}  // namespace regprime
