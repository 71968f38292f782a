/*
 * Checks which settings files are consulted and in what order, and how the user's configuration
 * folder follows from the environment. The first suite gives SettingsFileNames a set of places and
 * an executable's folder and compares the whole list. The second changes XDG_CONFIG_HOME and HOME,
 * calls SettingsPlacesOfThisRun and then restores both variables, which belong to the whole
 * process.
 */
#include "app/SettingsFiles.h"
#include "tests/RowName.h"
#include "tests/ScratchDir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Folders of the scratch folder, named for what they stand for: "usr/bin" is the installed
// programs' folder, "build" a build tree, "bin" a link to "usr/bin" as on a merged /usr.
struct TFilesCase {
    const char* Name;
    const char* ExeFolder;          // under the scratch folder
    const char* ConfigHome;         // under the scratch folder; nullptr: none
    std::vector<std::string> Files; // under the scratch folder, the winning one first
};

class SettingsFileNamesTest : public ScratchDir, public ::testing::WithParamInterface<TFilesCase> {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        std::filesystem::create_directories(PathOf("usr/bin"));
        // The link's target is relative, so it is resolved from the folder that holds the link.
        std::filesystem::create_directory_symlink("usr/bin", PathOf("bin"));
    }
};

TEST_P(SettingsFileNamesTest, BesideTheExecutableOnlyOutsideTheInstalledFolder) {
    TSettingsPlaces places;
    places.SystemFile = PathOf("etc/lumvex/Lumvex.ini");
    places.ConfigHome = GetParam().ConfigHome ? PathOf(GetParam().ConfigHome) : "";
    places.InstalledBinFolder = PathOf("usr/bin/");
    std::vector<std::string> expected;
    for (const std::string& file : GetParam().Files)
        expected.push_back(PathOf(file));
    // Comparing whole vectors checks the order too and rejects extra names. The test creates no
    // ini file, so names are listed whether or not the files exist.
    EXPECT_EQ(SettingsFileNames(places, PathOf(GetParam().ExeFolder)), expected);
}

// Comparing the paths as text would not do: bin/ and usr//bin/ both lead to usr/bin and must count
// as installed. In the other direction, usr/bin2/ merely begins like it and is a separate folder.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsFileNamesTest,
    ::testing::Values(
        TFilesCase{"BuildTree",
                   "build/",
                   "home/.config",
                   {"build/Lumvex.ini", "home/.config/lumvex/Lumvex.ini", "etc/lumvex/Lumvex.ini"}},
        TFilesCase{"Installed",
                   "usr/bin/",
                   "home/.config",
                   {"home/.config/lumvex/Lumvex.ini", "etc/lumvex/Lumvex.ini"}},
        TFilesCase{"InstalledThroughALink",
                   "bin/",
                   "home/.config",
                   {"home/.config/lumvex/Lumvex.ini", "etc/lumvex/Lumvex.ini"}},
        TFilesCase{"InstalledWithADoubledSlash",
                   "usr//bin/",
                   "home/.config",
                   {"home/.config/lumvex/Lumvex.ini", "etc/lumvex/Lumvex.ini"}},
        TFilesCase{
            "ASiblingOfTheInstalledFolder",
            "usr/bin2/",
            "home/.config",
            {"usr/bin2/Lumvex.ini", "home/.config/lumvex/Lumvex.ini", "etc/lumvex/Lumvex.ini"}},
        TFilesCase{
            "NoUserFolder", "build/", nullptr, {"build/Lumvex.ini", "etc/lumvex/Lumvex.ini"}}),
    RowName);

struct TPlacesCase {
    const char* Name;
    const char* XdgConfigHome; // nullptr: unset
    const char* Home;          // nullptr: unset
    const char* ConfigHome;
};

class SettingsPlacesTest : public ::testing::TestWithParam<TPlacesCase> {
protected:
    void SetUp() override {
        // The value is copied into a string because a later setenv may invalidate the pointer that
        // getenv returned.
        for (auto& [variable, old] : FOld)
            if (const char* value = std::getenv(variable))
                old = value;
    }
    void TearDown() override {
        for (const auto& [variable, old] : FOld)
            Set(variable, old ? old->c_str() : nullptr);
    }
    static void Set(const char* variable, const char* value) {
        if (value)
            setenv(variable, value, 1);
        else
            unsetenv(variable);
    }

private:
    // An empty optional means the variable was unset, which TearDown restores with unsetenv; an
    // empty string would be a variable that is set.
    std::pair<const char*, std::optional<std::string>> FOld[2] = {{"XDG_CONFIG_HOME", {}},
                                                                  {"HOME", {}}};
};

TEST_P(SettingsPlacesTest, UserFolderFromTheEnvironment) {
    Set("XDG_CONFIG_HOME", GetParam().XdgConfigHome);
    Set("HOME", GetParam().Home);
    const TSettingsPlaces places = SettingsPlacesOfThisRun();
    EXPECT_EQ(places.ConfigHome, GetParam().ConfigHome);
    EXPECT_EQ(places.SystemFile, "/etc/lumvex/Lumvex.ini");
}

// An absolute XDG_CONFIG_HOME wins. If it is unset, empty or relative, HOME with /.config is used:
// "conf" and /home/u give /home/u/.config. If HOME is relative or unset as well, the result is
// empty.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsPlacesTest,
    ::testing::Values(TPlacesCase{"XdgConfigHome", "/x/conf", "/home/u", "/x/conf"},
                      TPlacesCase{"HomeWithoutXdg", nullptr, "/home/u", "/home/u/.config"},
                      TPlacesCase{"EmptyXdgMeansHome", "", "/home/u", "/home/u/.config"},
                      TPlacesCase{"RelativeXdgIsIgnored", "conf", "/home/u", "/home/u/.config"},
                      TPlacesCase{"RelativeHomeIsIgnored", nullptr, "home", ""},
                      TPlacesCase{"Neither", nullptr, nullptr, ""}),
    RowName);
