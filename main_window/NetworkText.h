#pragma once

#include <QString>

#include <string_view>

// Bytes from the network (a host name) as text that is safe to draw on one line: UTF-8 with
// every invalid sequence replaced, and control, line-break and direction-changing characters
// replaced too, each by U+FFFD.
QString NetworkText(std::string_view bytes);
