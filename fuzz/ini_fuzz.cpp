// A fuzz target for the setup helper's INI reader: the input is an INI
// file. Reading it and turning it into the settings to copy must never fail
// hard, and every text to copy keeps to its limit.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "copy_settings.h"
#include "ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const regprime::IniFile ini =
        regprime::IniFile::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& update : regprime::settingsUpdates(ini)) {
        for (const auto& value : update.values) {
            if (value.value.text.size() > 1024) {
                std::abort();
            }
        }
    }
    return 0;
}
