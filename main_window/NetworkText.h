#pragma once

#include <QString>

#include <string_view>

// Bytes from the network (a host name) as text that is safe to draw on one line: UTF-8 with
// every invalid sequence replaced, and the characters IsUnsafeInName names (controls, line
// breaks, format characters and the other default-ignorable ones) replaced too, each by one
// U+FFFD.
QString NetworkText(std::string_view bytes);
