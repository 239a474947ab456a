// The library's own settings: read from the machine hive under
// "Software\Quarn\Linvale\<subkey>", or "Software\Quarn\Pegline\<subkey>" in
// Pegline mode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace linvale {

std::string registryKey(std::string_view subkey);
// A 4-byte number; anything else gives the default.
std::int32_t registryNumber(std::string_view subkey, std::string_view name, std::int32_t fallback);
// A text of at most 1024 bytes with its terminator; a missing or longer
// value gives the default.
std::string registryText(std::string_view subkey, std::string_view name, std::string_view fallback);

}  // namespace linvale
