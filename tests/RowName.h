#pragma once

#include <gtest/gtest.h>

#include <string>

// Names a parameter table's row after its Name field: CTest's test names then stay readable
// and the same from build to build, so `ctest -R` and `--rerun-failed` find them.
inline constexpr auto RowName = [](const auto& info) { return std::string(info.param.Name); };
