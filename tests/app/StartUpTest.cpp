/*
 * Runs the start-up routine RunLumvex inside the test process, with the steps that touch the
 * outside replaced by recording lambdas, and checks what happened in which order. SetUp fills
 * Steps; the lambdas log their names and copy the global PrjInfo, which shows afterwards whether
 * that object existed at that moment. A test first prepares the ini file, the platform id, a held
 * mutex or an InLoop callback, then calls RunLumvex(Steps) and reads Log, Boxes and the saved
 * pointers.
 */
#include "ProjectInfoFixture.h"

#include "app/ProjectInfo.h"
#include "app/StartUp.h"
#include "platform/system/OsVersion.h"
#include "platform/system/SingleInstance.h"
#include "platform/ui/MessageBox.h"

#include <QWidget>

#include <vector>

class StartUpTest : public ProjectInfoFixture {
protected:
    void SetUp() override {
        ProjectInfoFixture::SetUp();
        SetMessageBoxHook([this](const TMessageBoxCall& call) {
            Boxes.push_back(call);
            // The saved pointers are only good for comparing: the object is freed before RunLumvex
            // returns.
            PrjInfoDuringBox = PrjInfo;
            return IDOK;
        });
        Steps.SettingsPlaces = Places;
        Steps.InitializeApplication = [this] { Log.push_back("initialise"); };
        Steps.CreateMainWindow = [this] {
            Log.push_back("create");
            PrjInfoAtCreation = PrjInfo;
            auto window = std::make_unique<QWidget>();
            // This placeholder title lets the loop step tell a renamed window from an untouched
            // one.
            window->setWindowTitle("frmCheckIPs");
            return window;
        };
        Steps.RunMessageLoop = [this] {
            Log.push_back("loop");
            PrjInfoInLoop = PrjInfo;
            // A window is taken only if it is shown and has lost its placeholder title, so a
            // non-null MainWindow proves both.
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->windowTitle() != "frmCheckIPs" && !widget->isHidden()) // ours only
                    MainWindow = widget;
            // Called after the search above, so that the callback can use MainWindow.
            if (InLoop)
                InLoop();
            // An unusual value, so that the normal run can prove the loop's result becomes the
            // result of RunLumvex.
            return 7;
        };
    }
    void TearDown() override {
        // The hook captures this fixture and must not outlive it.
        SetMessageBoxHook(nullptr);
        SetPlatformIdForTest(std::nullopt);
        ProjectInfoFixture::TearDown();
    }

    TStartUpSteps Steps;
    std::vector<std::string> Log;
    std::vector<TMessageBoxCall> Boxes;
    TqbPrjInfo* PrjInfoDuringBox = nullptr;
    TqbPrjInfo* PrjInfoAtCreation = nullptr;
    TqbPrjInfo* PrjInfoInLoop = nullptr;
    QWidget* MainWindow = nullptr;
    std::function<void()> InLoop;
};

TEST_F(StartUpTest, RefusedPlatformShowsOnlyTheMessageBox) {
    // Boot mode 3 would keep the window hidden, so ShowMainForm still being true below has
    // meaning.
    WriteIni("[PROGRAM]\nBootMode=3\n");
    SetPlatformIdForTest(VER_PLATFORM_WIN32_WINDOWS);
    EXPECT_EQ(RunLumvex(Steps), 0);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption, "실행 에러");
    EXPECT_EQ(Boxes[0].Text, "죄송하게도 Lumvex 은 Window2000 이상의 시스템에서만\r\n\r\n사용이 "
                             "가능합니다. Windows98 에서는 사용할 수 없으므로, 종료합니다.");
    EXPECT_EQ(Boxes[0].Type, 16u);
    EXPECT_EQ(PrjInfoDuringBox, nullptr);
    EXPECT_TRUE(Log.empty());
    EXPECT_TRUE(Application.ShowMainForm); // the ini file was not read
    EXPECT_FALSE(Exists("Lumvex.lock"));   // no mutex
    EXPECT_FALSE(Exists("LumvexMap.map")); // no shared cell
}

TEST_F(StartUpTest, SecondInstanceMakesNoWindowAndFreesPrjInfo) {
    // Plays the running first instance; it has to stay alive across RunLumvex.
    TNamedMutex running("Lumvex");
    ASSERT_EQ(running.State(), TNamedMutex::TState::Created);
    EXPECT_EQ(RunLumvex(Steps), 0);
    EXPECT_TRUE(Log.empty()); // not even the application object
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(PrjInfo, nullptr);
}

TEST_F(StartUpTest, NormalRunKeepsTheOrderAndCaptionsTheWindowWithTheTitle) {
    EXPECT_EQ(RunLumvex(Steps), 7);
    EXPECT_EQ(Log, (std::vector<std::string>{"initialise", "create", "loop"}));
    EXPECT_TRUE(Boxes.empty());
    EXPECT_NE(PrjInfoAtCreation, nullptr);
    EXPECT_EQ(PrjInfoInLoop, PrjInfoAtCreation);
    ASSERT_NE(MainWindow, nullptr); // shown, and no longer called "frmCheckIPs"
    EXPECT_EQ(PrjInfo, nullptr);    // freed once the loop has ended
    EXPECT_EQ(TNamedMutex("Lumvex").State(), TNamedMutex::TState::Created);
}

TEST_F(StartUpTest, CaptionIsTheTitle) {
    QString caption;
    // Copied during the loop, because RunLumvex owns the window and MainWindow may dangle once it
    // returns.
    InLoop = [&] { caption = MainWindow->windowTitle(); };
    RunLumvex(Steps);
    EXPECT_EQ(caption, QString::fromUtf8("Lumvex 1.0 release 3"));
}

static bool SecondStartWhileLooping(const TSettingsPlaces& places) {
    TqbPrjInfo second(places);
    return CheckInstanceWhileLooping(second);
}

TEST_F(StartUpTest, NoticeOfASecondStartBringsTheWindowToTheFront) {
    // Both start at the value the test rejects, so a callback that never runs, or leaves early at
    // its ASSERT, fails the test.
    bool active = false, secondGoesOn = true;
    InLoop = [&] {
        // Takes the activation away first; otherwise the main window might be active without any
        // notice.
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(ProcessEventsUntil([&] { return QApplication::activeWindow() == &other; }));
        secondGoesOn = SecondStartWhileLooping(Places);
        active = ProcessEventsUntil([&] { return QApplication::activeWindow() == MainWindow; });
    };
    RunLumvex(Steps);
    EXPECT_FALSE(secondGoesOn);
    EXPECT_TRUE(active);
}

TEST_F(StartUpTest, BootModeThreeCreatesTheWindowButNeverShowsIt) {
    WriteIni("[PROGRAM]\nBootMode=3\n");
    bool createdHidden = false, secondGoesOn = true;
    InLoop = [&] {
        // MainWindow stays null for a hidden window, so it is looked up by its final title.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->windowTitle() == QString::fromUtf8("Lumvex 1.0 release 3"))
                createdHidden = widget->isHidden();
        secondGoesOn = SecondStartWhileLooping(Places); // its notice does not show the window
        // Lets a pending notice be handled before the window is examined again.
        QCoreApplication::processEvents();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->windowTitle() == QString::fromUtf8("Lumvex 1.0 release 3"))
                createdHidden = createdHidden && widget->isHidden();
    };
    RunLumvex(Steps);
    EXPECT_EQ(Log, (std::vector<std::string>{"initialise", "create", "loop"}));
    EXPECT_EQ(MainWindow, nullptr);
    EXPECT_TRUE(createdHidden);
    EXPECT_FALSE(secondGoesOn);
}
