#pragma once

#include <string_view>

// Time stamps of what the program shows, for the benchmark and the end-to-end tests: when the
// environment variable LUMVEX_TRACE names a file, each event is appended to it as one line,
// "SECONDS EVENT DETAIL", SECONDS on the monotonic clock (CLOCK_MONOTONIC, which other
// processes can read too). Without it nothing is written.
bool Tracing();
void Trace(std::string_view event, std::string_view detail = {});
