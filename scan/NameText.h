#pragma once

#include <string>
#include <string_view>

// Characters of a name from the network that would steer, break or hide the text around them
// on a line: C0 and C1 controls and DEL; the line and paragraph separators; the format
// characters (general category Cf: embeddings, overrides and isolates, which reorder the rest
// of the line, zero-width characters and marks, the soft hyphen, tags); and the other
// default-ignorable code points (variation selectors, Hangul fillers). Those last two draw as
// nothing, so two different names would look the same.
bool IsUnsafeInName(char32_t code);

// A name from the network as one safe terminal field: valid UTF-8 passes, while every byte of
// an unsafe character, tabs, backslashes and bytes that are not UTF-8 become \xNN (backslash
// as \\).
std::string EscapeName(std::string_view bytes);
