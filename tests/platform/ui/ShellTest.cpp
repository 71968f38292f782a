#include "platform/ui/Shell.h"

#include "tests/RowName.h"
#include "tests/ScratchDir.h"
#include "tests/TestApp.h"

#include <QProcess>

#include <sys/stat.h>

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

struct TOpenerExit {
    const char* Name;
    int Status; // what the desktop's xdg-open ends with
    bool SaidFailed;
};

// The real way out, xdg-open on the PATH: one that starts and then finds no browser (3, 4)
// fails after ShellOpen has answered, and says so to the caller then.
class XdgOpenTest : public ScratchDir, public ::testing::WithParamInterface<TOpenerExit> {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        TestApp();
        FPath = qgetenv("PATH");
        WriteFile("page.html", "<html></html>");
        const std::string opener =
            WriteFile("xdg-open", "#!/bin/sh\necho \"$1\" >" + PathOf("asked") + "\nexit " +
                                      std::to_string(GetParam().Status) + "\n");
        chmod(opener.c_str(), 0700);
        qputenv("PATH", QByteArray::fromStdString(Dir + ":/usr/bin:/bin"));
    }
    void TearDown() override {
        qputenv("PATH", FPath);
        ScratchDir::TearDown();
    }
    QByteArray FPath;
};

TEST_P(XdgOpenTest, AnOpenerThatFailsOnceStartedIsSaid) {
    int failed = 0;
    EXPECT_TRUE(ShellOpen(PathOf("page.html"), [&] { ++failed; }));
    ASSERT_TRUE(ProcessEventsUntil([] {
        return QCoreApplication::instance()->findChildren<QProcess*>().isEmpty();
    })) << "the opener did not end";
    EXPECT_TRUE(Exists("asked"));
    EXPECT_EQ(failed, GetParam().SaidFailed ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Exits, XdgOpenTest,
                         ::testing::Values(TOpenerExit{"Opened", 0, false},
                                           TOpenerExit{"NoBrowser", 3, true},
                                           TOpenerExit{"ActionFailed", 4, true}),
                         RowName);

} // namespace
