// Point-name checks: which names a target instrument or format can take.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace linvale {

inline constexpr std::uint32_t kNameIndexMask = 0x0FFFFFFFu;
inline constexpr std::uint32_t kNameBacksight = 1u << 28;
inline constexpr std::uint32_t kNameOutOfRange = 1u << 29;
inline constexpr std::uint32_t kNameTooLong = 1u << 30;
inline constexpr std::uint32_t kNameNotNumeric = 1u << 31;

// The check bits (29 to 31) of one name.
std::uint32_t checkPointName(std::string_view name, bool numericOnly, int maxLength);

// The export name check with the stored criteria: false when the name
// cannot be used; a name that is only too long is cut to its last
// characters and used.
bool exportNameUsable(std::string& name);

}  // namespace linvale
