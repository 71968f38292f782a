#pragma once

#include <string>
#include <string_view>

// Characters of a name from the network that would steer, break or hide the text around them
// on a line: C0 and C1 controls and DEL; embeddings, overrides and isolates, which reorder the
// rest of the line; the line and paragraph separators; and the zero-width characters and
// marks, which would make two different names look the same.
bool IsUnsafeInName(char32_t code);

// A name from the network as one safe terminal field: valid UTF-8 passes, while every byte of
// an unsafe character, tabs, backslashes and bytes that are not UTF-8 become \xNN (backslash
// as \\).
std::string EscapeName(std::string_view bytes);
