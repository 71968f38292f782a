#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The address check of the address box and of lumvex-scan's arguments.

// 0: acceptable; 1: a piece is not a number from 0 to 255; 2: not exactly four pieces.
int CheckIPFormat(std::string_view text);

// The check's code with the four values it read, valid when the code is 0.
struct TIPFormat {
    int Code = 2;
    std::array<std::uint8_t, 4> Values{};
};
TIPFormat ReadIPFormat(std::string_view text);
// Strict dotted decimal, as a command line takes an address: four pieces of decimal digits
// between single dots, each from 0 to 255, nothing else; leading zeros are decimal (010 is 10).
// The same codes: 1 a piece that is no such number, 2 not four pieces.
TIPFormat ReadDottedDecimal(std::string_view text);

// Removes leading and trailing blanks and control characters (every byte up to the blank).
std::string Trim(std::string_view text);

// The text-to-integer rules of the address check: leading blanks, an optional sign, decimal
// digits or hex digits after "$", "x", "X", "0x" or "0X"; nothing after the digits. A value
// that does not fit 32 bits is no integer.
bool TryStrToInt(std::string_view text, std::int32_t& value);
std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback);
