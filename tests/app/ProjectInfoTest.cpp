/*
 * Tests the program's start-up object: its version text, the check by which a second start gives
 * way to the first, the home page link and the settings read from Lumvex.ini. A test prepares the
 * private folder, the hooks or the ini file and compares what TqbPrjInfo, built with Places,
 * answers. The instance tests keep several such objects alive in this one process, so their scopes
 * decide who holds the lock. Hooks, executable name and ShowMainForm are process-wide; the
 * fixture's TearDown resets them between tests.
 */
#include "ProjectInfoFixture.h"

#include "app/ProjectInfo.h"
#include "platform/draw/Canvas.h"
#include "platform/system/MsgWindow.h"
#include "platform/system/ProcessWindow.h"
#include "platform/system/SingleInstance.h"
#include "tests/RowName.h"
#include "tests/TestApp.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

// A received message copied out whole: the sender's buffer need not outlive the message, and a
// string with its own length keeps zero bytes too.
struct TNotice {
    WPARAM WParam = 0;
    std::string Bytes;
};

// A first instance's published receiver that records every WM_COPYDATA.
class TFirstInstance {
public:
    // The handler holds this object's address, so the object must stay where it was built until
    // the destructor has closed the window.
    TFirstInstance()
        : FWnd(AllocateHWnd([this](TMessage& message) {
              if (message.Msg != WM_COPYDATA)
                  return;
              const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(message.LParam);
              Notices.push_back({message.WParam, std::string(static_cast<const char*>(data->lpData),
                                                             data->cbData)});
          })) {}
    ~TFirstInstance() { DeallocateHWnd(FWnd); }
    HWND Wnd() const { return FWnd; }

    // Declared before FWnd, so it is constructed before the window whose handler appends to it.
    std::vector<TNotice> Notices;

private:
    HWND FWnd;
};

} // namespace

class ProjectInfoTest : public ProjectInfoFixture {};

struct VersionCase {
    const char* Name;
    std::optional<TFixedFileInfo> Resource;
    const char* Text;
};

class VersionTextTest : public ProjectInfoFixture,
                        public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionTextTest, ShowsMajorMinorAndReleaseButNoBuild) {
    SetVersionResourceHook([] { return GetParam().Resource; });
    TqbPrjInfo info(Places);
    EXPECT_EQ(info.GetVersionText(), GetParam().Text);
    // Without a resource the text is empty, and the title is "Lumvex " with its trailing blank.
    EXPECT_EQ(info.GetTitle(), std::string("Lumvex ") + GetParam().Text);
    EXPECT_EQ(Application.Title(), info.GetTitle());
}

// Release3 splits 0x00010000 into 1 and 0, and 0x00030062 into 3 and 0x62 = 98, the build, which
// is not shown. Largest fails if a half is taken as signed: 0xFFFF would then read as -1, not
// 65535.
INSTANTIATE_TEST_SUITE_P(
    Table, VersionTextTest,
    ::testing::Values(
        VersionCase{"Release3", TFixedFileInfo{0x00010000, 0x00030062}, "1.0 release 3"},
        VersionCase{"MinorTen", TFixedFileInfo{0x0002000A, 0x00000000}, "2.10 release 0"},
        VersionCase{"Largest", TFixedFileInfo{0xFFFFFFFF, 0xFFFFFFFF}, "65535.65535 release 65535"},
        VersionCase{"NoResource", std::nullopt, ""}),
    RowName);

// The caption and --version show one version, the project's MAJOR.MINOR.PATCH.TWEAK: the caption
// as MAJOR.MINOR release PATCH.
TEST_F(ProjectInfoTest, BuildGivesTheProjectVersion) {
    SetVersionResourceHook(nullptr);
    const std::string text = TqbPrjInfo(Places).GetVersionText();
    const std::string version = LUMVEX_VERSION;
    std::smatch number;
    ASSERT_TRUE(
        std::regex_match(version, number, std::regex("([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.[0-9]+")))
        << version;
    EXPECT_EQ(text, number[1].str() + "." + number[2].str() + " release " + number[3].str());
}

TEST_F(ProjectInfoTest, IniFileLiesBesideTheExecutable) {
    EXPECT_EQ(TqbPrjInfo(Places).GetIniFileName(), PathOf("Lumvex.ini"));
}

struct BootCase {
    const char* Name;
    const char* Ini; // nullptr: no file
    int BootMode;
};

class BootModeTest : public ProjectInfoFixture, public ::testing::WithParamInterface<BootCase> {};

// CheckInstance, called here as the first instance, carries the mode over into ShowMainForm. Mode
// 2 still shows the form, so the rule is equality with 3, not a non-zero value.
TEST_P(BootModeTest, OnlyThreeStartsHidden) {
    if (GetParam().Ini)
        WriteIni(GetParam().Ini);
    TqbPrjInfo info(Places);
    EXPECT_EQ(info.GetBootMode(), GetParam().BootMode);
    EXPECT_TRUE(info.CheckInstance());
    EXPECT_EQ(Application.ShowMainForm, GetParam().BootMode != 3);
}

// The number may be decimal, 0x3 or $3, with blanks around it and CRLF line ends, and section and
// key also match in lower case. A missing key, a word or BootMode=3 under [OTHER] gives 0.
INSTANTIATE_TEST_SUITE_P(Table, BootModeTest,
                         ::testing::Values(BootCase{"Three", "[PROGRAM]\nBootMode=3\n", 3},
                                           BootCase{"ZeroXHex", "[PROGRAM]\nBootMode=0x3\n", 3},
                                           BootCase{"DollarHex", "[PROGRAM]\nBootMode=$3\n", 3},
                                           BootCase{"LowerCaseCrLf",
                                                    "[program]\r\nbootmode = 3\r\n", 3},
                                           BootCase{"Two", "[PROGRAM]\nBootMode=2\n", 2},
                                           BootCase{"NotANumber", "[PROGRAM]\nBootMode=abc\n", 0},
                                           BootCase{"OtherKey", "[PROGRAM]\nOther=3\n", 0},
                                           BootCase{"OtherSection", "[OTHER]\nBootMode=3\n", 0},
                                           BootCase{"NoFile", nullptr, 0}),
                         RowName);

// The end of the inner block destroys the first object, which frees the mutex. Each TNamedMutex
// probe is a temporary that is gone at the end of its statement, so the first probe cannot keep
// the name alive for the second.
TEST_F(ProjectInfoTest, FirstInstanceHoldsTheMutexUntilItIsFreed) {
    {
        TqbPrjInfo first(Places);
        EXPECT_TRUE(first.CheckInstance());
        EXPECT_EQ(TNamedMutex("Lumvex").State(), TNamedMutex::TState::AlreadyExists);
    }
    EXPECT_EQ(TNamedMutex("Lumvex").State(), TNamedMutex::TState::Created);
}

TEST_F(ProjectInfoTest, UntrustedLockIsReportedAndTheStartGoesOn) {
    std::ofstream(PathOf("Lumvex.lock")) << "";
    // ofstream creates the file with a mode reduced by the umask; chmod sets 0666 whatever the
    // umask is. The file must be there before CheckInstance looks at it.
    ASSERT_EQ(chmod(PathOf("Lumvex.lock").c_str(), 0666), 0); // planted open to everyone
    TqbPrjInfo info(Places);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(info.CheckInstance());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("single-instance lock cannot be trusted"), std::string::npos) << said;
    EXPECT_NE(said.find(PathOf("Lumvex.lock")), std::string::npos) << said;
}

TEST_F(ProjectInfoTest, TrustedObjectsStartQuietly) {
    TqbPrjInfo info(Places);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(info.CheckInstance());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(ProjectInfoTest, SecondInstanceEndsAndIgnoresTheIniFile) {
    WriteIni("[PROGRAM]\nBootMode=3\n");
    TqbPrjInfo first(Places);
    ASSERT_TRUE(first.CheckInstance());
    // The first instance has just applied BootMode=3 and set this flag to false. Setting it back
    // makes it visible if the second one applies the ini file too: the last check would then find
    // false.
    Application.ShowMainForm = true;
    TqbPrjInfo second(Places);
    EXPECT_EQ(second.GetMappedHwnd(), 0u); // nothing published: nobody to notify
    EXPECT_FALSE(second.CheckInstance());
    EXPECT_TRUE(Application.ShowMainForm);
}

TEST_F(ProjectInfoTest, SecondInstanceSendsExactlyOneNoticeToThePublishedWindow) {
    TFirstInstance receiver;
    TqbPrjInfo first(Places);
    ASSERT_TRUE(first.CheckInstance());
    first.PublishWindow(receiver.Wnd());
    TqbPrjInfo second(Places);
    EXPECT_NE(second.GetMappedHwnd(), 0u);
    EXPECT_NE(second.GetMappedHwnd(), receiver.Wnd()); // a process-wide handle, not a local one
    // The check runs on a thread of its own, so that this one can go on processing events. That
    // thread is joined before Notices is read.
    EXPECT_FALSE(CheckInstanceWhileLooping(second));
    // Stops the test on a wrong count, as Notices[0] of an empty vector must not be read.
    ASSERT_EQ(receiver.Notices.size(), 1u);
    EXPECT_EQ(receiver.Notices[0].WParam, 0u);
    EXPECT_EQ(receiver.Notices[0].Bytes, std::string(1, '\0'));
}

TEST_F(ProjectInfoTest, PublishedHandleIsWithdrawnWhenTheFirstInstanceEnds) {
    TFirstInstance receiver;
    {
        TqbPrjInfo first(Places);
        ASSERT_TRUE(first.CheckInstance());
        first.PublishWindow(receiver.Wnd());
        // Both readings use a new object that has not called CheckInstance, so the zero at the end
        // cannot be a value remembered from this first reading.
        EXPECT_NE(TqbPrjInfo(Places).GetMappedHwnd(), 0u);
    }
    EXPECT_EQ(TqbPrjInfo(Places).GetMappedHwnd(), 0u);
}

TEST_F(ProjectInfoTest, OnlyTheLockHolderPublishes) {
    TFirstInstance receiver;
    TqbPrjInfo first(Places);
    ASSERT_TRUE(first.CheckInstance());
    TqbPrjInfo second(Places);
    ASSERT_FALSE(second.CheckInstance());
    second.PublishWindow(receiver.Wnd());
    TqbPrjInfo unchecked(Places);
    unchecked.PublishWindow(receiver.Wnd());
    // The second object was refused and the unchecked one never asked, so neither holds the lock.
    // The first holds it but publishes nothing, so a non-zero handle here could come only from the
    // other two.
    EXPECT_EQ(first.GetMappedHwnd(), 0u);
}

TEST_F(ProjectInfoTest, StaleHandleOfAnEndedInstanceIsHarmless) {
    TSharedCell("LumvexMap").Write(0x12345678); // left by a process that crashed
    TFirstInstance receiver;
    TqbPrjInfo first(Places);
    ASSERT_TRUE(first.CheckInstance());
    TqbPrjInfo second(Places);
    EXPECT_FALSE(second.CheckInstance()); // sends to nobody and returns at once
    first.PublishWindow(receiver.Wnd());
    // Publishing replaces the stale number. The receiver's window was published after the second
    // instance's check, so its list stays empty.
    EXPECT_NE(first.GetMappedHwnd(), 0x12345678u);
    EXPECT_TRUE(receiver.Notices.empty());
}

TEST_F(ProjectInfoTest, OpenUrlSkipsAnEmptyAddressAndTellsWhetherItOpened) {
    std::vector<std::string> opened;
    SetShellOpenHook([&](const std::string& address) {
        opened.push_back(address);
        return address.ends_with("/x");
    });
    TqbPrjInfo info(Places);
    EXPECT_FALSE(info.OpenURL(""));
    // The hook would answer false for an empty address as well, so this check is what shows that
    // OpenURL returns before calling it.
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(info.OpenURL("https://example.org/x"));
    EXPECT_FALSE(info.OpenURL("https://example.org/y"));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/x", "https://example.org/y"}));
    EXPECT_STREQ(HomePageAddress, LUMVEX_HOME_PAGE);
}

// Run from a build tree: the installed page is not there, the build's copy lies beside the
// program (here the fixture's folder stands for the program's).
class BuildTreeHomePage : public ProjectInfoTest {
protected:
    // Without a missing local page the test is skipped before the hook is set: GTEST_SKIP returns
    // from SetUp, the test body does not run, and TearDown still does.
    void SetUp() override {
        ProjectInfoTest::SetUp();
        if (!IsMissingLocalFile(HomePageAddress))
            GTEST_SKIP() << "the page is installed: " << HomePageAddress;
        SetShellOpenHook([this](const std::string& address) {
            Opened.push_back(address);
            return true;
        });
    }
    std::vector<std::string> Opened;
};

TEST_F(BuildTreeHomePage, OpensTheCopyBesideTheProgram) {
    std::filesystem::create_directory(PathOf("docs"));
    WriteFile("docs/index.html", "<html></html>");
    TqbPrjInfo info(Places);
    const std::string copy = "file://" + PathOf("docs/index.html");
    EXPECT_EQ(info.GetHomePage(), copy);
    EXPECT_TRUE(info.OpenHomePage());
    EXPECT_EQ(Opened, std::vector<std::string>{copy});
}

// It used to start the desktop's handler on a page that is not there, which then did nothing.
TEST_F(BuildTreeHomePage, WithoutAnyPageOpensNothingAndSaysSo) {
    TqbPrjInfo info(Places);
    EXPECT_EQ(info.GetHomePage(), HomePageAddress);
    // The hook would answer true, so this false comes from OpenHomePage itself, which gives up
    // before calling the hook; the empty list confirms it.
    EXPECT_FALSE(info.OpenHomePage());
    EXPECT_TRUE(Opened.empty());
}

// The header's link is 134 pixels wide and draws its text in Arial 8 bold from its left edge.
TEST(HomePage, LinkTextFitsTheLinkPanel) {
    // There is no fixture here, so the test sets up the application itself; Qt needs one before it
    // can measure text in a font.
    TestApp();
    TBitmap bitmap(1, 1);
    bitmap.Canvas().Font = TFontSpec::Of("Arial", 8, {.Bold = true});
    EXPECT_LE(bitmap.Canvas().TextWidth(QString::fromUtf8(HomePageText)), 134) << HomePageText;
    EXPECT_STRNE(HomePageText, "");
}

// Until the project has a public page, the link opens the documentation installed with it.
TEST(HomePage, DefaultOpensInstalledDocumentation) {
    const std::string address = HomePageAddress;
    // Searching back from position 0 can match only at the start, so this is a prefix test. An
    // address of another kind is the build's choice, and the path expected below does not apply to
    // it.
    if (address.rfind("file://", 0) != 0)
        GTEST_SKIP() << "built with a home page of its own: " << address;
    EXPECT_TRUE(address.ends_with("/share/doc/lumvex/index.html")) << address;
}

struct NoticeCase {
    const char* Name;
    UINT Msg;
    WPARAM WParam;
    // A std::string and not a C string, so that one zero byte and no byte at all are different
    // cases.
    std::string Bytes;
    bool IsNotice;
};

class InstanceNoticeTest : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(InstanceNoticeTest, TellsTheNoticeFromNameMessages) {
    const NoticeCase& c = GetParam();
    COPYDATASTRUCT data{0, static_cast<std::uint32_t>(c.Bytes.size()), c.Bytes.data()};
    TMessage message{c.Msg, c.WParam, reinterpret_cast<LPARAM>(&data), 0};
    EXPECT_EQ(TqbPrj_Info::IsInstanceNotice(message), c.IsNotice);
}

// A notice is WM_COPYDATA with WParam 0 and exactly one zero byte. HostOne, OtherByte, TwoBytes,
// NoBytes and OtherMessage each break one of these conditions and keep the others, so dropping a
// condition fails its row.
INSTANTIATE_TEST_SUITE_P(
    Table, InstanceNoticeTest,
    ::testing::Values(NoticeCase{"Notice", WM_COPYDATA, 0, std::string(1, '\0'), true},
                      NoticeCase{"HostOne", WM_COPYDATA, 1, std::string(1, '\0'), false},
                      NoticeCase{"Name", WM_COPYDATA, 254, "host", false},
                      NoticeCase{"OtherByte", WM_COPYDATA, 0, "a", false},
                      NoticeCase{"TwoBytes", WM_COPYDATA, 0, std::string(2, '\0'), false},
                      NoticeCase{"NoBytes", WM_COPYDATA, 0, "", false},
                      NoticeCase{"OtherMessage", WM_USER, 0, std::string(1, '\0'), false}),
    RowName);

struct TSettingCase {
    const char* Ini; // nullptr: no file
    int Value;
};

class ProjectInfoSettings : public ProjectInfoTest {
protected:
    // Each ini file in turn, and what the getter reads from it.
    template <typename T>
    void ExpectReads(T (TqbPrj_Info::*get)() const, std::initializer_list<TSettingCase> cases) {
        for (const auto& c : cases) {
            // The previous row's file must go first, or a row without a file would read the old
            // value. Removing an absent file is no error.
            std::filesystem::remove(PathOf("Lumvex.ini"));
            if (c.Ini)
                WriteIni(c.Ini);
            EXPECT_EQ((TqbPrjInfo(Places).*get)(), static_cast<T>(c.Value))
                << (c.Ini ? c.Ini : "no file");
        }
    }
};

// 0 is accepted as a number of days, while a negative number or a word falls back to the 30 used
// without a file.
TEST_F(ProjectInfoSettings, RecentlyUsedDaysFromTheIni) {
    ExpectReads(&TqbPrj_Info::GetRecentlyUsedDays, {{nullptr, 30},
                                                    {"[PROGRAM]\nRecentlyUsedDays=7\n", 7},
                                                    {"[PROGRAM]\nRecentlyUsedDays=0\n", 0},
                                                    {"[PROGRAM]\nRecentlyUsedDays=-5\n", 30},
                                                    {"[PROGRAM]\nRecentlyUsedDays=soon\n", 30}});
}

TEST_F(ProjectInfoSettings, HistoryDaysFromTheIni) {
    ExpectReads(&TqbPrj_Info::GetHistoryDays, {{nullptr, 400},
                                               {"[PROGRAM]\nHistoryDays=7\n", 7},
                                               {"[PROGRAM]\nHistoryDays=0\n", 0},
                                               {"[PROGRAM]\nHistoryDays=-5\n", 400},
                                               {"[PROGRAM]\nHistoryDays=soon\n", 400}});
}

TEST_F(ProjectInfoSettings, ProbeRateFromTheIni) {
    using namespace std::chrono_literals;
    // A rate is a count with an optional period after a slash: 30/5s gives {30, 5s}, while 12
    // alone leaves the period at its default. Blanks around the value are dropped. A bad count or
    // a period of 0s yields the whole default rate, so 30/0s does not keep its 30.
    const std::pair<const char*, TProbeRate> cases[] = {
        {nullptr, {}},
        {"[PROGRAM]\nProbeRate=12\n", {12}},
        {"[PROGRAM]\nProbeRate=30/5s\n", {30, 5s}},
        {"[PROGRAM]\nProbeRate= 30/5s \n", {30, 5s}},
        {"[PROGRAM]\nProbeRate=0\n", {}},
        {"[PROGRAM]\nProbeRate=-3\n", {}},
        {"[PROGRAM]\nProbeRate=slow\n", {}},
        {"[PROGRAM]\nProbeRate=30/0s\n", {}},
        {"[OTHER]\nProbeRate=12\n", {}}};
    for (const auto& [ini, rate] : cases) {
        std::filesystem::remove(PathOf("Lumvex.ini"));
        if (ini)
            WriteIni(ini);
        EXPECT_EQ(TqbPrjInfo(Places).GetProbeRate(), rate) << (ini ? ini : "no file");
    }
}

TEST_F(ProjectInfoSettings, NetworksFromTheIni) {
    for (const auto& [ini, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {nullptr, ""},
             {"[PROGRAM]\nNetworks=10.77.0.0/16\n", "10.77.0.0/16"},
             {"[OTHER]\nNetworks=10.77.0.0/16\n", ""}}) {
        std::filesystem::remove(PathOf("Lumvex.ini"));
        if (ini)
            WriteIni(ini);
        EXPECT_EQ(TqbPrjInfo(Places).GetNetworks(), value) << (ini ? ini : "no file");
    }
}

TEST_F(ProjectInfoSettings, NotifyFromTheIni) {
    ExpectReads(&TqbPrj_Info::GetNotify, {{nullptr, 1},
                                          {"[PROGRAM]\nNotify=0\n", 0},
                                          {"[PROGRAM]\nNotify=1\n", 1},
                                          {"[OTHER]\nNotify=0\n", 1}});
}

TEST_F(ProjectInfoSettings, DhcpSourcesFromTheIni) {
    // Lists are split at semicolons, and the blank after one and empty entries are dropped, so the
    // first line gives two paths. ConfigFiles stands under [PROGRAM] instead of [DHCP], so its
    // list stays empty.
    WriteIni("[DHCP]\nLeaseFiles=/var/lib/misc/dnsmasq.leases; /srv/dhcpd.leases;;\n"
             "KeaSockets=/run/kea/kea4-ctrl-socket\n[PROGRAM]\nConfigFiles=/etc/dnsmasq.conf\n");
    const TDhcpSourcePaths sources = TqbPrjInfo(Places).GetDhcpSources();
    EXPECT_EQ(sources.LeaseFiles,
              (std::vector<std::string>{"/var/lib/misc/dnsmasq.leases", "/srv/dhcpd.leases"}));
    EXPECT_EQ(sources.ConfigFiles, std::vector<std::string>{});
    EXPECT_EQ(sources.KeaSockets, std::vector<std::string>{"/run/kea/kea4-ctrl-socket"});
}

struct TLayerCase {
    const char* Name;
    const char* System; // the [PROGRAM] lines of each file; nullptr: no file
    const char* User;
    const char* Beside;
    bool Installed; // the program runs from the installed programs' folder
    int ProbeRate;
};

class SettingsLayerTest : public ProjectInfoFixture,
                          public ::testing::WithParamInterface<TLayerCase> {
protected:
    // Creates the folders first, as ofstream does not make a file's parents. A null pointer leaves
    // the file absent, unlike a file that lacks the key.
    void Write(const std::string& file, const char* lines) const {
        if (!lines)
            return;
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file) << "[PROGRAM]\n" << lines << "\n";
    }
};

TEST_P(SettingsLayerTest, EachKeyFromTheFirstFileThatHasIt) {
    const TLayerCase& c = GetParam();
    const std::string exeFolder = c.Installed ? Places.InstalledBinFolder : Dir + "/";
    TApplication::SetExeNameForTest(exeFolder + "lumvex");
    Write(Places.SystemFile, c.System);
    Write(Places.ConfigHome + "/lumvex/Lumvex.ini", c.User);
    Write(exeFolder + "Lumvex.ini", c.Beside);
    EXPECT_EQ(TqbPrjInfo(Places).GetProbeRate().Requests, c.ProbeRate);
}

// The order is beside the program, the user's, the system's, settled key by key: with 3, 5 and 12
// a build reads 3, or 5 if the file beside it has just Notify=0. A present but invalid value still
// ends the search, so "slow" gives 0 and not 12. For the installed program the file beside it is
// passed over, hence 12 in spite of its 3.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsLayerTest,
    ::testing::Values(
        TLayerCase{"NoFile", nullptr, nullptr, nullptr, false, 0},
        TLayerCase{"OnlyTheSystems", "ProbeRate=12", nullptr, nullptr, true, 12},
        TLayerCase{"TheUsersWins", "ProbeRate=12", "ProbeRate=5", nullptr, true, 5},
        TLayerCase{"TheUsersWithoutTheKey", "ProbeRate=12", "Notify=0", nullptr, true, 12},
        TLayerCase{"TheUsersInvalidValueHidesTheSystems", "ProbeRate=12", "ProbeRate=slow", nullptr,
                   true, 0},
        TLayerCase{"BesideABuildWins", "ProbeRate=12", "ProbeRate=5", "ProbeRate=3", false, 3},
        TLayerCase{"BesideABuildWithoutTheKey", "ProbeRate=12", "ProbeRate=5", "Notify=0", false,
                   5},
        TLayerCase{"BesideTheInstalledIsNotRead", "ProbeRate=12", nullptr, "ProbeRate=3", true,
                   12}),
    RowName);
