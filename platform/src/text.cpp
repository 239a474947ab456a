/*
 * Provides text and number helpers: printf-style formatting into std::string, bounded copies into
 * fixed char fields, fixed-point formatting and rounding of doubles, ASCII case-insensitive
 * comparison, leading-number parsing and a file timestamp. fixedDigits, writeFixed and
 * roundToDecimals share scaledDigits, which gets the rounded decimal digits exactly from the
 * double's bits when decimals is 0 to 9 and the result stays below 2^53; otherwise they fall back
 * to std::to_chars. fixed builds on writeFixed, and localFileTime builds on fileTimestamp.
 */
#include "linvale/platform/text.h"

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace linvale::platform {

// The first pass formats a copy of args into a 256-byte stack buffer, which leaves args unused for
// a second pass; an encoding error (negative count) gives an empty string.
std::string vstrprintf(const char* format, std::va_list args) {
    char small[256];
    std::va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (needed < 0) {
        return {};
    }
    if (static_cast<std::size_t>(needed) < sizeof small) {
        return std::string(small, static_cast<std::size_t>(needed));
    }
    // The result needs 256 or more characters: format again straight into a string of the exact
    // length, letting vsnprintf put its terminator in the string's own null slot at size().
    std::string out(static_cast<std::size_t>(needed), '\0');
    std::vsnprintf(out.data(), out.size() + 1, format, args);
    return out;
}

std::string strprintf(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::string out = vstrprintf(format, args);
    va_end(args);
    return out;
}

// Truncates to size - 1 bytes and always terminates when size is nonzero, e.g. size 4 and "hello"
// give "hel\0".
void copyField(char* field, std::size_t size, std::string_view text) {
    if (size == 0) {
        return;
    }
    const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    if (n > 0) {
        std::memcpy(field, text.data(), n);
    }
    field[n] = '\0';
}

// Refuses instead of truncating, writing nothing, so that the field reads back as exactly text: an
// embedded null would cut it short.
bool copyWhole(char* field, std::size_t size, std::string_view text) {
    if (size == 0 || text.size() > size - 1 || text.find('\0') != std::string_view::npos) {
        return false;
    }
    copyField(field, size, text);
    return true;
}

namespace {

// Holds mantissa times 10^decimals, which needs up to 53 + 30 bits.
__extension__ typedef unsigned __int128 Wide;

constexpr std::uint64_t kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                          100000, 1000000, 10000000, 100000000, 1000000000};
constexpr int kMaxFastDecimals = 9;
constexpr std::uint64_t kExactIntegers = std::uint64_t{1} << 53;

// The magnitude of `value` times 10^decimals rounded to an integer, halves
// to even, computed exactly from the bits of the double: the digits that
// the shortest correct fixed notation shows. False when the result would
// not stay below 2^53 (the caller takes the general conversion).
bool scaledDigits(double value, int decimals, std::uint64_t& out) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    // Subnormals keep exponent -1074. Normals add the hidden bit, e.g. 0.5 has biased 1022,
    // mantissa 2^52 and exponent -53.
    int exponent = -1074;  // value = mantissa * 2^exponent
    if (biased == 0x7ff) {
        return false;  // infinite or not a number
    }
    if (biased != 0) {
        mantissa |= std::uint64_t{1} << 52;
        exponent = biased - 1075;
    }
    if (mantissa == 0) {
        out = 0;
        return true;
    }
    if (exponent >= 0) {
        return false;  // 2^52 or more: no fraction, rare, the general path
    }
    const int shift = -exponent;
    const Wide product = static_cast<Wide>(mantissa) * kPowersOfTen[decimals];
    // The product is below 2^83, so from here on it is below half a unit and would round to zero
    // anyway; the cut also keeps every shift below 128 bits.
    if (shift >= 100) {
        out = 0;  // below 2^-17 of a unit of the last decimal
        return true;
    }
    // Example: 0.125 with 2 decimals gives product 100·2^52 and shift 55, so quotient 12 and
    // remainder 2^54, exactly half; 12 is even, so 0.12.
    const Wide quotient = product >> shift;
    const Wide remainder = product - (quotient << shift);
    const Wide half = static_cast<Wide>(1) << (shift - 1);
    std::uint64_t digits = static_cast<std::uint64_t>(quotient);
    if (quotient >= kExactIntegers) {
        return false;
    }
    if (remainder > half || (remainder == half && (digits & 1) != 0)) {
        ++digits;
    }
    // Rounding up can carry the digits to exactly 2^53.
    if (digits >= kExactIntegers) {
        return false;
    }
    out = digits;
    return true;
}

}  // namespace

// The range check keeps the index into the ten powers of ten; digits is left untouched when false
// is returned.
bool fixedDigits(double value, int decimals, std::uint64_t& digits) {
    return decimals >= 0 && decimals <= kMaxFastDecimals && scaledDigits(value, decimals, digits);
}

// The caller's buffer must hold kFixedTextSize characters; no terminator is written. Example:
// 3.14159 with 3 decimals gives digits 3142, so "3", "." and "142". Negative zero prints a leading
// '-'.
char* writeFixed(char* out, double value, int decimals) {
    std::uint64_t digits = 0;
    if (decimals < 0 || decimals > kMaxFastDecimals || !scaledDigits(value, decimals, digits)) {
        return std::to_chars(out, out + kFixedTextSize, value, std::chars_format::fixed, decimals)
            .ptr;
    }
    if (std::signbit(value)) {
        *out++ = '-';
    }
    const std::uint64_t unit = kPowersOfTen[decimals];
    out = std::to_chars(out, out + kFixedTextSize - 1, digits / unit).ptr;
    if (decimals > 0) {
        *out++ = '.';
        std::uint64_t fraction = digits % unit;
        // Fills the fraction right to left so its leading zeros stay, e.g. 1.05 with 2 decimals
        // prints "05".
        for (int i = decimals; i-- > 0;) {
            out[i] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        out += decimals;
    }
    return out;
}

// Example: 2.675 is stored just below 2.675, so with 2 decimals it gives 2.67. On the general path
// a failed read-back returns value unchanged.
double roundToDecimals(double value, int decimals) {
    std::uint64_t digits = 0;
    if (decimals >= 0 && decimals <= kMaxFastDecimals && scaledDigits(value, decimals, digits)) {
        // Both numbers are exact doubles: the quotient is the double nearest
        // to the decimal text, as reading the text gives.
        const double magnitude =
            static_cast<double>(digits) / static_cast<double>(kPowersOfTen[decimals]);
        return std::signbit(value) ? -magnitude : magnitude;
    }
    char text[kFixedTextSize];
    const auto res =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    double reduced = value;
    std::from_chars(text, res.ptr, reduced);
    return reduced;
}

// Pads on the left with spaces up to width; longer text is not cut.
std::string fixed(double value, int decimals, int width) {
    char text[kFixedTextSize];
    std::string out(text, writeFixed(text, value, decimals));
    if (width > 0 && out.size() < static_cast<std::size_t>(width)) {
        out.insert(0, static_cast<std::size_t>(width) - out.size(), ' ');
    }
    return out;
}

// Folds only ASCII A to Z; bytes of 0x80 and above must match exactly.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + 32);
        if (x != y) {
            return false;
        }
    }
    return true;
}

// The '+' is skipped because from_chars rejects it. Example: "  +12.5kg" gives 12.5; no number or
// one out of range gives 0.0.
double leadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    if (i < text.size() && text[i] == '+') {
        ++i;
    }
    double value = 0.0;
    const auto res = std::from_chars(text.data() + i, text.data() + text.size(), value);
    return res.ec == std::errc() ? value : 0.0;
}

// The variable must be a whole decimal integer in range for long long; anything else falls back to
// the current time.
std::time_t fileTimestamp() {
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0') {
        char* end = nullptr;
        errno = 0;
        const long long seconds = std::strtoll(epoch, &end, 10);
        if (errno == 0 && end != epoch && *end == '\0') {
            return static_cast<std::time_t>(seconds);
        }
    }
    return std::time(nullptr);
}

std::tm localFileTime() {
    const std::time_t now = fileTimestamp();
    std::tm out{};
    ::localtime_r(&now, &out);
    return out;
}

}  // namespace linvale::platform
