#pragma once

#include <QString>

#include <string_view>

// Bytes from the network (a host name) as text that is safe to draw on one line: UTF-8 with
// every invalid sequence replaced, and the characters IsUnsafeInName names (controls, line
// breaks, format characters and the other default-ignorable ones) replaced too, each by one
// U+FFFD.
QString NetworkText(std::string_view bytes);

// A vendor as the window shows it: the name the registry gives, or for a locally administered
// MAC (which no registry holds) the window's own words for it.
QString VendorText(std::string_view vendor);
