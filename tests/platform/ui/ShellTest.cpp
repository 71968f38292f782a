#include "platform/ui/Shell.h"

#include "tests/RowName.h"
#include "tests/ScratchDir.h"
#include "tests/TestApp.h"

#include <string>
#include <vector>

namespace {

struct TOpenCase {
    const char* Name;
    const char* Address; // "FILE" and "MISSING" stand for a file of the scratch folder that is
                         // there and one that is not; "file://" may go before them
    bool HandlerOpens;   // what the desktop's handler answers
    bool Handled;        // the handler was asked
    bool Opened;
};

class ShellOpenTest : public ScratchDir, public ::testing::WithParamInterface<TOpenCase> {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        TestApp();
        WriteFile("page.html", "<html></html>");
    }
    void TearDown() override {
        SetShellOpenHook(nullptr);
        ScratchDir::TearDown();
    }
    std::string AddressOf(std::string address) const {
        for (const auto& [name, file] : {std::pair{"FILE", "page.html"}, {"MISSING", "gone.html"}})
            if (const auto at = address.find(name); at != std::string::npos)
                address.replace(at, std::string(name).size(), PathOf(file));
        return address;
    }
};

// A local page that is not there is not handed to the desktop, which would fail out of sight.
TEST_P(ShellOpenTest, OpensWhatIsThereAndTellsWhetherItCould) {
    const TOpenCase& c = GetParam();
    std::vector<std::string> handled;
    SetShellOpenHook([&](const std::string& address) {
        handled.push_back(address);
        return c.HandlerOpens;
    });
    const std::string address = AddressOf(c.Address);
    EXPECT_EQ(ShellOpen(address), c.Opened);
    EXPECT_EQ(handled, c.Handled ? std::vector{address} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ShellOpenTest,
    ::testing::Values(TOpenCase{"FilePath", "FILE", true, true, true},
                      TOpenCase{"FileUrl", "file://FILE", true, true, true},
                      TOpenCase{"HandlerFails", "FILE", false, true, false},
                      TOpenCase{"MissingFilePath", "MISSING", true, false, false},
                      TOpenCase{"MissingFileUrl", "file://MISSING", true, false, false},
                      TOpenCase{"WebAddress", "https://example.org/lumvex", true, true, true}),
    RowName);

} // namespace
