#pragma once

#include <QString>

#include <string_view>

// The name assistive tools read for a result cell: its address (or its number before the first
// search), its state and its host's name: "10.77.0.5, in use, host05.lab", "10.77.0.6, free".
QString CellAccessibleName(std::string_view address, std::string_view text);
