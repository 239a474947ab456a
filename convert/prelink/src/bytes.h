// Little-endian fields at byte offsets of a buffer. The files of a set are
// read and written field by field, never through the compiler's layout of a
// structure.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace prelink {

inline std::uint16_t getU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t getU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline double getF64(const std::uint8_t* p) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) {
        bits = (bits << 8) | p[i];
    }
    return std::bit_cast<double>(bits);
}
inline void putU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void putU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}
inline void putF64(std::uint8_t* p, double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) {
        p[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
}
// A text into a field of `size` bytes: cut to the field, zero padded.
inline void putText(std::uint8_t* p, std::size_t size, std::string_view text) {
    std::memset(p, 0, size);
    std::memcpy(p, text.data(), text.size() < size ? text.size() : size);
}
// The text of a field of `size` bytes, up to its first zero byte (the whole
// field when it has none).
inline std::string_view getText(const std::uint8_t* p, std::size_t size) {
    const char* c = reinterpret_cast<const char*>(p);
    std::size_t n = 0;
    while (n < size && c[n] != '\0') {
        ++n;
    }
    return {c, n};
}

}  // namespace prelink
