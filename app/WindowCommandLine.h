#pragma once

#include <optional>

// The window's command line, read before anything opens the display: --help and --version are
// answered on stdout; an unknown option or an argument is refused on stderr. The exit status
// when the program ends here, nothing when the window should start.
std::optional<int> AnswerCommandLine(int argc, char** argv);
