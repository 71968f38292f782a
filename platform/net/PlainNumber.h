#pragma once

#include <charconv>
#include <optional>
#include <string_view>

// A number as a program writes it for another: plain decimal digits from low to high, no
// sign, no leading zero.
inline std::optional<int> ReadPlainNumber(std::string_view text, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || text[0] == '+' || text[0] == '-' || (text.size() > 1 && text[0] == '0') ||
        error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}
