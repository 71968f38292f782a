#pragma once

#include <string>
#include <string_view>

// A name from the network as one safe terminal field: valid UTF-8 passes, control characters
// (C0 and C1), tabs, backslashes and bytes that are not UTF-8 become \xNN (backslash as \\).
std::string EscapeName(std::string_view bytes);

// Length of the valid UTF-8 sequence starting at bytes[i], or 0 when none starts there.
std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t i);
