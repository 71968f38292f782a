/*
 * Checks which address HomePageFor picks, given the configured page and the program's folder. Each
 * row decides which of the two files exist in the scratch folder and whether the build's copy or
 * the unchanged configured address must come back.
 */
#include "app/HomePage.h"

#include "tests/RowName.h"
#include "tests/ScratchDir.h"

#include <filesystem>
#include <string>

namespace {

struct THomePageCase {
    const char* Name;
    const char* Configured; // a file of the scratch folder, or a web address
    bool Installed;         // the configured file is there
    bool CopyBeside;        // the build's copy lies beside the program
    bool OpensCopy;
};

class HomePageForTest : public ScratchDir, public ::testing::WithParamInterface<THomePageCase> {};

TEST_P(HomePageForTest, PrefersTheConfiguredPageAndFallsBackToTheBuildsCopy) {
    const THomePageCase& c = GetParam();
    const std::string configured = std::string(c.Configured).find("://") != std::string::npos
                                       ? c.Configured
                                       : "file://" + PathOf(c.Configured);
    if (c.Installed)
        WriteFile(c.Configured, "<html></html>");
    std::filesystem::create_directories(PathOf("bin/docs"));
    if (c.CopyBeside)
        WriteFile("bin/docs/index.html", "<html></html>");
    // With neither file present the configured address is still expected, not an empty one.
    EXPECT_EQ(HomePageFor(configured, PathOf("bin/")),
              c.OpensCopy ? "file://" + PathOf("bin/docs/index.html") : configured);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, HomePageForTest,
    ::testing::Values(THomePageCase{"InstalledPage", "index.html", true, true, false},
                      THomePageCase{"BuildCopyWhereNothingIsInstalled", "index.html", false, true,
                                    true},
                      THomePageCase{"NeitherPage", "index.html", false, false, false},
                      THomePageCase{"WebPage", "https://example.org/lumvex", false, true, false}),
    RowName);

} // namespace
