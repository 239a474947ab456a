// A fuzz target for the settings store's file parser: the input is a hive
// file. Reading from it must never fail hard, and a value written into it
// must read back as written while the rest of the file stays readable.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_files.h"
#include "linvale/platform/settings_store.h"

namespace {

std::filesystem::path g_hive;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_hive = fuzz::scratchFolder("settings") / "hive.reg";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using linvale::platform::SettingsStore;
    std::FILE* file = std::fopen(g_hive.c_str(), "wb");
    if (file == nullptr) {
        std::abort();
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    SettingsStore store(g_hive);
    // Keys and names that a fuzzed file may well hold.
    for (const char* key : {"Software\\Quarn\\Linvale\\Settings", "A", "a\\b", ""}) {
        for (const char* name : {"Distance", "VA", "", "@", "x"}) {
            (void)store.read(key, name);
        }
    }
    const std::string text = "C:\\data \"quoted\"\nline";
    if (store.writeString("Software\\Quarn\\Linvale\\Fuzz", "Text", text)) {
        if (store.readString("Software\\Quarn\\Linvale\\Fuzz", "Text") != text) {
            std::abort();
        }
        if (!store.writeDword("Software\\Quarn\\Linvale\\Fuzz", "Number", 0xDEADBEEFu) ||
            store.readDword("software\\quarn\\linvale\\fuzz", "NUMBER") != 0xDEADBEEFu ||
            store.readString("Software\\Quarn\\Linvale\\Fuzz", "Text") != text) {
            std::abort();
        }
    }
    return 0;
}
