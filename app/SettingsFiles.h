#pragma once

#include <string>
#include <vector>

// Where the window's settings file Lumvex.ini can lie, besides the executable's folder.
struct TSettingsPlaces {
    // Everyone's settings, the administrator's.
    std::string SystemFile = "/etc/lumvex/Lumvex.ini";
    // The user's configuration folder ($XDG_CONFIG_HOME, by default ~/.config); empty: none.
    std::string ConfigHome;
    // The installation's folder of programs, with its trailing '/': a program there is an
    // installed one, and nothing beside it is read.
    std::string InstalledBinFolder = LUMVEX_INSTALL_BINDIR "/";
};

// This run's places: the user's folder from XDG_CONFIG_HOME when that is an absolute path,
// otherwise ~/.config of HOME.
TSettingsPlaces SettingsPlacesOfThisRun();

// The user's own Lumvex.ini, the only one the program writes; empty without a folder for it.
std::string UserSettingsFile(const TSettingsPlaces& places);

// The settings files, the one whose keys win first: Lumvex.ini beside the executable (exeFolder,
// with its trailing '/'), unless the program is the installed one; the user's; the system's.
// A copy of the program, a build tree above all, thus keeps the file of its own that it has
// always read, while the user's and the system's settings give the keys that file leaves out.
std::vector<std::string> SettingsFileNames(const TSettingsPlaces& places,
                                           const std::string& exeFolder);
