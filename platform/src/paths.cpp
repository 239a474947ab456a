/*
 * Finds the folders the programs use from the XDG and POSIX environment variables, each honoured
 * only when it holds an absolute path, with the usual fallbacks below the home folder.
 */
#include "linvale/platform/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace linvale::platform {

namespace fs = std::filesystem;

namespace {

fs::path fromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // A relative or empty value is ignored, so TMPDIR=tmp falls back to /tmp.
    if (value != nullptr && value[0] == '/') {
        return fs::path(value);
    }
    return {};
}

}  // namespace

fs::path tempDirectory() {
    fs::path dir = fromEnvironment("TMPDIR");
    return dir.empty() ? fs::path("/tmp") : dir;
}

fs::path homeDirectory() {
    fs::path home = fromEnvironment("HOME");
    if (!home.empty()) {
        return home;
    }
    // Without an absolute HOME, the password database is asked, and failing that the temporary
    // folder is used.
    if (const passwd* entry = ::getpwuid(::getuid());
        entry != nullptr && entry->pw_dir != nullptr) {
        return fs::path(entry->pw_dir);
    }
    return tempDirectory();
}

fs::path configDirectory() {
    fs::path dir = fromEnvironment("XDG_CONFIG_HOME");
    return dir.empty() ? homeDirectory() / ".config" : dir;
}

fs::path stateDirectory() {
    fs::path dir = fromEnvironment("XDG_STATE_HOME");
    return dir.empty() ? homeDirectory() / ".local" / "state" : dir;
}

fs::path diagnosticLogPath() {
    return stateDirectory() / "linvale" / "Quarn.Log";
}

}  // namespace linvale::platform
