// The C API of the setup helper.
#include <string>

#include "components.h"
#include "copy_settings.h"
#include "regprime/regprime.h"

extern "C" {

REGPRIME_API int32_t CopyRegprime(LvWindow* /*window*/, int32_t* /*number*/, char* /*text*/) {
    // Every exception is caught and turned into a result code, because none may cross the C
    // boundary; -1 is REGPRIME_WRITE_FAILED.
    try {
        linvale::platform::SettingsStore machine =
            linvale::platform::SettingsStore::forHive(linvale::platform::Hive::Machine);
        return regprime::copySettings(regprime::IniPlaces::standard(), machine);
    } catch (...) {
        return -1;
    }
}

REGPRIME_API int32_t ExecCommandLine(LvWindow* /*window*/, int32_t* /*number*/, char* text) {
    try {
        // A null text becomes an empty command line, which is reported as -ENOENT.
        return regprime::startProgram(text != nullptr ? text : "");
    } catch (...) {
        return -12;  // ENOMEM
    }
}

REGPRIME_API int32_t RegSvr32(LvWindow* /*window*/, int32_t* number, char* text) {
    try {
        // A null `text` becomes an empty path, which registerServer rejects with -3; a null
        // `number` means register.
        return regprime::registerServer(text != nullptr ? text : "",
                                        number == nullptr || *number != 0);
    } catch (...) {
        return -3;
    }
}

}  // extern "C"
