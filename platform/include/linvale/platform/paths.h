// Where Linvale keeps its files on Linux.
#pragma once

#include <filesystem>

namespace linvale::platform {

// $HOME, or the password database's home folder, or the temp folder.
std::filesystem::path homeDirectory();
// $XDG_CONFIG_HOME or ~/.config.
std::filesystem::path configDirectory();
// $XDG_STATE_HOME or ~/.local/state.
std::filesystem::path stateDirectory();
// $TMPDIR or /tmp: the place of the root-folder fallbacks of the program.
std::filesystem::path tempDirectory();
// The diagnostic log of the core library: <state>/linvale/Quarn.Log.
std::filesystem::path diagnosticLogPath();

}  // namespace linvale::platform
