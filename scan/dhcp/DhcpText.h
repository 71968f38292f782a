#pragma once

// The small words every DHCP file spells alike: dotted addresses, counts, lines.
#include <cstdint>
#include <optional>
#include <string_view>

// "a.b.c.d" with four decimal numbers 0..255 and nothing else; host byte order.
std::optional<std::uint32_t> ParseDottedQuad(std::string_view text);

// Decimal digits only, no sign, at most 18 of them.
std::optional<std::int64_t> ParseDecimal(std::string_view text);

std::string_view TrimBlanks(std::string_view text);

// Takes the next line off text (without its line end, a CR before the LF included).
std::string_view NextLine(std::string_view& text);
