#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Small system helpers of the scan engine and start-up.

// 0: acceptable; 1: a piece is not a number from 0 to 255; 2: not exactly four pieces.
int CheckIPFormat(std::string_view text);

// The check's code with the four values it read, valid when the code is 0.
struct TIPFormat {
    int Code = 2;
    std::array<std::uint8_t, 4> Values{};
};
TIPFormat ReadIPFormat(std::string_view text);

// Removes leading and trailing blanks and control characters (every byte up to the blank).
std::string Trim(std::string_view text);

// The text-to-integer rules of the address check: leading blanks, an optional sign, decimal
// digits or hex digits after "$", "x", "X", "0x" or "0X"; nothing after the digits. A value
// that does not fit 32 bits is no integer.
bool TryStrToInt(std::string_view text, std::int32_t& value);
std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback);

// Starts the command hidden and does not wait for it; the process id, or 0 when it could not
// be started. The command line is split at blanks and run without a shell.
std::uint32_t StartProcess(const std::string& commandLine, std::uint16_t showWindow);

// The host name of an address (reverse lookup), its dotted form when that fails, or for a text
// that is no address the official name of a forward lookup; empty only when neither works.
std::string GetHostNameOf(const std::string& address);

bool IsWindowsNT();
