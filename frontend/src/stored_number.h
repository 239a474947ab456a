// Decimal numbers the program keeps as text in its settings ("MapFactor",
// "C&RFactor", "TextHeight").
#pragma once

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <system_error>

namespace linvale::frontend {

// The whole text as a finite number with a decimal point, blanks around it
// allowed; nullopt for anything else. Never depends on the locale.
inline std::optional<double> finiteNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// The whole text as a positive finite number with a decimal point (blanks
// around it are allowed); nullopt for anything else, so that a factor of
// "abc", "0", "-1" or "1,5" takes its default instead of spoiling every
// calculation. Never depends on the locale.
inline std::optional<double> positiveNumber(std::string_view text) {
    const std::optional<double> value = finiteNumber(text);
    if (!value || *value <= 0.0) {
        return std::nullopt;
    }
    return value;
}

}  // namespace linvale::frontend
