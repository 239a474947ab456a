// Small text helpers shared by every library.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace linvale::platform {

// printf-style formatting into a std::string of any length.
std::string strprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string vstrprintf(const char* format, std::va_list args);

// Copies `text` into a fixed text field of `size` bytes, cut to size - 1
// characters and always zero-terminated.
void copyField(char* field, std::size_t size, std::string_view text);
template <std::size_t N>
void copyField(char (&field)[N], std::string_view text) {
    copyField(field, N, text);
}

// Copies `text` into a fixed text field of `size` bytes only when all of it
// fits (at most size - 1 characters, no zero byte): otherwise the field is
// left as it was and the result is false, for the caller to refuse the text.
bool copyWhole(char* field, std::size_t size, std::string_view text);
template <std::size_t N>
[[nodiscard]] bool copyWhole(char (&field)[N], std::string_view text) {
    return copyWhole(field, N, text);
}

// The text of a fixed text field: up to its first zero byte, or the whole
// field when it holds none.
template <std::size_t N>
std::string_view fieldText(const char (&field)[N]) {
    std::size_t n = 0;
    while (n < N && field[n] != '\0') {
        ++n;
    }
    return std::string_view(field, n);
}

// A number with `decimals` decimals, as "%.*f" prints it in the C locale,
// right-aligned in `width` characters. Never depends on the locale.
std::string fixed(double value, int decimals, int width = 0);
// The same text written at `out`, which has room for kFixedTextSize bytes;
// returns the end of the text (no terminating zero is written).
inline constexpr std::size_t kFixedTextSize = 400;
char* writeFixed(char* out, double value, int decimals);
// The digits of fixed(value, decimals) without sign and point, as one
// integer, for `decimals` 0 to 9; false when it would reach 2^53 (or the
// value is not finite), and `digits` is then left as it was.
bool fixedDigits(double value, int decimals, std::uint64_t& digits);
// The value rounded to `decimals` decimals (0 to 9) as that text reads
// back: fixed(value, decimals) read as a number.
double roundToDecimals(double value, int decimals);

// ASCII-only case-insensitive comparison (the registry's and the settings
// vocabulary's rule; never locale-dependent).
bool equalsNoCase(std::string_view a, std::string_view b);

// The number at the start of a text, as a standard decimal conversion reads
// it: leading blanks and a sign, then the longest number; text after it is
// ignored and no number reads as 0. Never depends on the locale.
double leadingNumber(std::string_view text);

// The time written into files: now, or $SOURCE_DATE_EPOCH when it is set,
// as local time (TZ is honoured).
std::time_t fileTimestamp();
std::tm localFileTime();

}  // namespace linvale::platform
