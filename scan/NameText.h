#pragma once

#include <string>
#include <string_view>

// A name from the network as one safe terminal field: valid UTF-8 passes, control characters
// (C0 and C1), tabs, backslashes and bytes that are not UTF-8 become \xNN (backslash as \\).
std::string EscapeName(std::string_view bytes);
