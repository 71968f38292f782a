#pragma once

#include <string_view>

class TqbCrt;

// Writes on the console, below what is there, what the cell of host hostNo says about its
// address: "IP:" with the prefix and number in silver, then the state.
void ReportCell(TqbCrt& crt, std::string_view scanPrefix, int hostNo, std::string_view text);
