#pragma once

#include <string>

// The page the header's link opens: the configured address, unless that is a local file that is
// not there (a run from the build tree, where nothing is installed) and the build's copy of the
// page lies beside the program in exeFolder (with its trailing '/').
std::string HomePageFor(const std::string& configured, const std::string& exeFolder);
