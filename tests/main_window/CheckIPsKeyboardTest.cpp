/*
 * Drives the scanner window through key presses, a right click and the accessibility tree, then
 * checks focus, current cell, clipboard, console text, a saved file and accessible names.
 * CheckIPsKeyboard swaps the window's system hooks for ones that answer from its own fields, so a
 * test sets CheckAnswer or SavePath before the key that uses it. Tests about results run Scan
 * first, because the cells, names and MACs they act on come from it. Keys go to the focused
 * widget, so tests that press keys call ShowActive and set a focus before they press.
 * Parameterized suites repeat one action over a table of controls, keys or file formats.
 */
#include "CheckIPsFixture.h"

#include "controls/console/qbCrtPanel.h"
#include "controls/panels/qbFlat.h"
#include "main_window/ResultCellPaint.h"
#include "platform/ui/StatusText.h"
#include "tests/RowName.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

namespace {

// The window driven by the keyboard as a person drives it, on an active window.
class CheckIPsKeyboard : public CheckIPsFixture {
protected:
    // The hooks capture this and read CheckAnswer and SavePath when they are called, not when they
    // are installed. A test can therefore change the fields after Configure has run and still get
    // its own answer.
    void Configure(TCheckIPsSystem& system) override {
        system.CheckAddress = [this](std::uint32_t address) {
            ++Checked;
            CheckedAddress = address;
            return CheckAnswer;
        };
        // The proposed file name is ignored and the path chosen by the test is returned, so no
        // dialog has to be answered.
        system.ChooseSaveFile = [this](const QString&) { return SavePath; };
        system.HomePageText = "Lumvex help";
    }
    // Sets both the keyboard focus and the current cell, since a key sent to the grid acts on the
    // current cell. Fifteen hosts make a row, so host 17 becomes column 1, row 1.
    void FocusHost(int host) {
        Window->grd->setFocus();
        Window->grd->SetCurrent(TResultCells::ColOf(host), TResultCells::RowOf(host));
    }
    // The inverse of FocusHost: the grid's column and row are turned back into a host number,
    // which lets tests compare hosts instead of coordinates.
    int CurrentHost() const { return TResultCells::HostAt(Window->grd->Col(), Window->grd->Row()); }
    QString Clipboard() const { return QGuiApplication::clipboard()->text(QClipboard::Clipboard); }

    int Checked = 0;
    std::uint32_t CheckedAddress = 0;
    TProbeResult CheckAnswer;
    QString SavePath;
};

// The number of pixels that differ between two pictures of the same size.
int Differing(const QImage& a, const QImage& b) {
    // Pictures of different sizes give -1, which fails a "greater than" check instead of passing
    // for a visible change.
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return count;
}

// The cases are built before a window exists, so they hold functions that pick a control from the
// window handed to them later. Without captures, the lambdas convert to these plain pointers.
struct TFocusCase {
    const char* Name;
    QWidget* (*Before)(TfrmCheckIPs&); // Tab goes on from it
    QWidget* (*Control)(TfrmCheckIPs&);
};

class FocusMarks : public CheckIPsKeyboard, public ::testing::WithParamInterface<TFocusCase> {};

// Tab onto Search or Close used to change no pixel, so Space ended the program on a button
// nobody could see was focused.
TEST_P(FocusMarks, TabOntoAControlShowsItsFocus) {
    ShowActive();
    QWidget* control = GetParam().Control(*Window);
    GetParam().Before(*Window)->setFocus();
    // The first picture has to show the control without focus. If it still had focus here, both
    // pictures would look alike and the comparison would mean nothing.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !control->hasFocus(); }));
    const QImage before = control->grab().toImage();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), control);
    // Lets the events queued by the focus change run before the second picture is taken.
    QTest::qWait(0);
    // More than 20 pixels must change, so a stray pixel or two does not count as a focus mark.
    EXPECT_GT(Differing(before, control->grab().toImage()), 20);
}

// Before is the Tab stop just ahead of Control: the grid leads to Search, the link to Close, and
// Close to the console. A change of the tab order has to be followed here, or the assertion on the
// focused widget fails.
INSTANTIATE_TEST_SUITE_P(
    Controls, FocusMarks,
    ::testing::Values(TFocusCase{"SearchButton", [](TfrmCheckIPs& w) -> QWidget* { return w.grd; },
                                 [](TfrmCheckIPs& w) -> QWidget* { return w.btnSearch; }},
                      TFocusCase{"CloseButton",
                                 [](TfrmCheckIPs& w) -> QWidget* { return w.pnlTarnwick; },
                                 [](TfrmCheckIPs& w) -> QWidget* { return w.qbGradiButton1; }},
                      TFocusCase{"Console",
                                 [](TfrmCheckIPs& w) -> QWidget* { return w.qbGradiButton1; },
                                 [](TfrmCheckIPs& w) -> QWidget* { return w.crt; }}),
    RowName);

struct TSearchKeyCase {
    const char* Name;
    QWidget* (*Focus)(TfrmCheckIPs&);
    Qt::Key Key;
};

class SearchKeys : public CheckIPsKeyboard, public ::testing::WithParamInterface<TSearchKeyCase> {};

TEST_P(SearchKeys, StartASearch) {
    ShowActive();
    GetParam().Focus(*Window)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), GetParam().Key);
    // The search starts from a key here and not through a fixture call such as Search, so the test
    // sets this flag itself.
    ProbeWorkersRun = true;
    // No events are run between the key and this check, so the search has to begin while the key
    // press is being handled.
    EXPECT_EQ(Window->State(), TCheckIPsState::Probing);
    // Waiting for the end also fails a case in which the search starts but does not finish.
    ASSERT_TRUE(ProbingComplete());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SearchKeys,
    ::testing::Values(
        TSearchKeyCase{"EnterInTheAddressBox", [](TfrmCheckIPs& w) -> QWidget* { return w.edtIP; },
                       Qt::Key_Return},
        TSearchKeyCase{"EnterOnSearch", [](TfrmCheckIPs& w) -> QWidget* { return w.btnSearch; },
                       Qt::Key_Return},
        TSearchKeyCase{"F5OnTheGrid", [](TfrmCheckIPs& w) -> QWidget* { return w.grd; },
                       Qt::Key_F5},
        TSearchKeyCase{"F5OnTheConsole", [](TfrmCheckIPs& w) -> QWidget* { return w.crt; },
                       Qt::Key_F5}),
    RowName);

// Forty lines overflow the console, which is 90 pixels high, by more than a page. That is needed
// because Home must scroll further back than one PageUp did. ScrolledBack counts from the newest
// text, so 0 means that the last line is in view.
TEST_F(CheckIPsKeyboard, ConsoleIsReachedByTabAndScrolledByPageHomeAndEnd) {
    ShowActive();
    for (int i = 0; i < 40; ++i)
        Window->crt->WriteLn(QString("line %1").arg(i));
    Window->qbGradiButton1->setFocus();
    QTest::keyClick(Window->qbGradiButton1, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Window->crt);
    QTest::keyClick(Window->crt, Qt::Key_PageUp);
    const int page = Window->crt->ScrolledBack();
    EXPECT_GT(page, 0);
    QTest::keyClick(Window->crt, Qt::Key_Home);
    EXPECT_GT(Window->crt->ScrolledBack(), page);
    EXPECT_TRUE(Window->crt->ShownText().startsWith("line 0"));
    QTest::keyClick(Window->crt, Qt::Key_End);
    EXPECT_EQ(Window->crt->ScrolledBack(), 0);
    EXPECT_TRUE(Window->crt->ShownText().endsWith("line 39"));
}

// Host 5 is free and its cell shows just "5", so the full address on the clipboard must be built
// from the scanned network and not taken from the cell's text.
TEST_F(CheckIPsKeyboard, CtrlCCopiesTheFocusedCellsAddressAlone) {
    Scan();
    ShowActive();
    // Emptied first, so that text left by an earlier test cannot satisfy the check.
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    FocusHost(5);
    QTest::keyClick(Window->grd, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), "192.0.2.5");
}

struct TMenuCase {
    const char* Name;
    Qt::Key Key; // the item's mnemonic
    const char* Copied;
};

class CellMenu : public CheckIPsKeyboard, public ::testing::WithParamInterface<TMenuCase> {};

TEST_P(CellMenu, MenuKeyCopiesAddressMacOrName) {
    Scan();
    ShowActive();
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    // Host 3 has an address, a MAC and a name after the scan, so one cell serves the three menu
    // items. The last byte of its MAC equals the host number.
    FocusHost(3);
    InMenu(GetParam().Key, [&] { QTest::keyClick(Window->grd, Qt::Key_Menu); });
    EXPECT_EQ(Clipboard(), GetParam().Copied);
}

INSTANTIATE_TEST_SUITE_P(Items, CellMenu,
                         ::testing::Values(TMenuCase{"Address", Qt::Key_A, "192.0.2.3"},
                                           TMenuCase{"Mac", Qt::Key_M, "02:00:00:00:00:03"},
                                           TMenuCase{"Name", Qt::Key_N, "three.test"}),
                         RowName);

TEST_F(CheckIPsKeyboard, ShiftF10RunsTheCheckAndTheConsoleSaysItsAnswer) {
    Scan();
    ShowActive();
    // The answer is filled in before the menu opens, because the hook copies it at the moment of
    // the check. One MAC in Mac and one in OtherMacs make the count of 2 in the console's conflict
    // message.
    CheckAnswer.Outcome = TProbeOutcome::Answered;
    CheckAnswer.Mac = TMacAddress{0x02, 0, 0, 0, 0, 0x11};
    CheckAnswer.OtherMacs = {TMacAddress{0x02, 0, 0, 0, 0, 0x22}};
    FocusHost(17);
    InMenu(Qt::Key_C, [&] { QTest::keyClick(Window->grd, Qt::Key_F10, Qt::ShiftModifier); });
    // The message is waited for with events running, since the answer need not be on the console
    // when the menu closes. On failure the console's text is printed.
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return Window->crt->ShownText().contains(
            "192.0.2.17 : IP 충돌, MAC 이 2 개 응답했습니다: 02:00:00:00:00:11, "
            "02:00:00:00:00:22");
    })) << Window->crt->ShownText().toStdString();
    EXPECT_EQ(Checked, 1);
    EXPECT_EQ(CheckedAddress, 0xC0000211u); // 192.0.2.17
}

TEST_F(CheckIPsKeyboard, RightClickMenuActsOnTheCellUnderThePointer) {
    Scan();
    ShowActive();
    // The focus starts on another cell, so ending on 100 proves that the right click moved it.
    FocusHost(1);
    const TRect cell = Window->grd->CellRect(TResultCells::ColOf(100), TResultCells::RowOf(100));
    InMenu(Qt::Key_C, [&] {
        // The click goes to the top-level window, so the point is mapped from grid to window
        // coordinates. CellRect is relative to the grid, and 5 pixels in from the corner lies
        // inside the cell.
        QTest::mouseClick(Window->windowHandle(), Qt::RightButton, {},
                          Window->grd->mapTo(Window.get(), QPoint(cell.Left + 5, cell.Top + 5)));
    });
    EXPECT_EQ(CurrentHost(), 100);
    // CheckAnswer keeps its default value here, and the console reports it as no device having
    // answered.
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return Window->crt->ShownText().contains(
            "192.0.2.100 : 아무 장치도 응답하지 않았습니다. 사용할 수 있습니다.");
    })) << Window->crt->ShownText().toStdString();
}

TEST_F(CheckIPsKeyboard, CtrlFHighlightsMatchesAndEnterGoesToTheNext) {
    Scan();
    ShowActive();
    FocusHost(1);
    QTest::keyClick(Window->grd, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(Window->edtFind->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), Window->edtFind);
    // A fragment of a name, a MAC and an address.
    QTest::keyClicks(Window->edtFind, "PRINTER");
    EXPECT_EQ(Window->FoundCells().count(), 1u);
    EXPECT_TRUE(Window->FoundCells().test(17));
    QTest::keyClick(Window->edtFind, Qt::Key_Return);
    EXPECT_EQ(CurrentHost(), 17);
    Window->edtFind->clear();
    // MACs are searched in hexadecimal: 64 is host 100.
    QTest::keyClicks(Window->edtFind, "00:00:64");
    EXPECT_EQ(Window->FoundCells().count(), 1u);
    EXPECT_TRUE(Window->FoundCells().test(100));
    Window->edtFind->clear();
    QTest::keyClicks(Window->edtFind, "192.0.2.25");
    EXPECT_EQ(Window->FoundCells().count(), 6u); // 25 and 250..254
    // Enter looks onward from the current cell, which is still 17, as the MAC search was typed
    // without Enter. The next match is therefore 25; starting from 100 it would have been 250.
    QTest::keyClick(Window->edtFind, Qt::Key_Return);
    EXPECT_EQ(CurrentHost(), 25);
    QTest::keyClick(Window->edtFind, Qt::Key_Return);
    EXPECT_EQ(CurrentHost(), 250);
    // Drawn: the found cell carries its frame, the others do not.
    TBitmap grid;
    Window->grd->PaintTo(grid);
    // 251 is a match but not the current cell, which is 250, so the sampled colour comes from the
    // found mark and not from the focus. 249 does not contain the typed text.
    const TRect found = Window->grd->CellRect(TResultCells::ColOf(251), TResultCells::RowOf(251));
    const TRect other = Window->grd->CellRect(TResultCells::ColOf(249), TResultCells::RowOf(249));
    EXPECT_EQ(grid.Canvas().Pixel(found.Left + 1, found.Top + 10), CellFoundColor);
    EXPECT_NE(grid.Canvas().Pixel(other.Left + 1, other.Top + 10), CellFoundColor);
    // Escape has to end the search box alone: the matches are cleared and the window stays Idle
    // rather than Closed.
    QTest::keyClick(Window->edtFind, Qt::Key_Escape);
    EXPECT_FALSE(Window->edtFind->isVisible());
    EXPECT_EQ(Window->FoundCells().count(), 0u);
    EXPECT_EQ(Window->State(), TCheckIPsState::Idle);
}

// Both starting cells sit just before a used host, 2 before 3 and 16 before 17. A plain step to
// the neighbouring cell would therefore give a wrong result.
TEST_F(CheckIPsKeyboard, CtrlNGoesToTheNextFreeCell) {
    Scan();
    ShowActive();
    FocusHost(2);
    QTest::keyClick(Window->grd, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(CurrentHost(), 4); // 3 is in use
    FocusHost(16);
    QTest::keyClick(Window->grd, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(CurrentHost(), 18);
}

// The extension of File selects the format, both in the window's save and in the checks below.
struct TSaveCase {
    const char* Name;
    const char* File;
};

class SaveSearch : public CheckIPsKeyboard, public ::testing::WithParamInterface<TSaveCase> {};

TEST_P(SaveSearch, CtrlSWritesTheLastSearchAsLumvexScanDoes) {
    // The process id keeps test processes that run at the same time from writing to one file.
    SavePath = QDir::temp().filePath(
        QStringLiteral("lumvex-save-%1-%2").arg(getpid()).arg(GetParam().File));
    // A file left by an earlier run would otherwise pass for a successful save.
    QFile::remove(SavePath);
    Scan();
    ShowActive();
    QTest::keyClick(Window->grd, Qt::Key_S, Qt::ControlModifier);
    QFile file(SavePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "nothing saved";
    const QByteArray text = file.readAll();
    // Removed as soon as it is read, so a failing assertion further down leaves nothing behind.
    file.remove();
    if (SavePath.endsWith(".json")) {
        const QJsonObject run = QJsonDocument::fromJson(text).object();
        EXPECT_EQ(run["network"].toString(), "192.0.2.0/24");
        const QJsonArray hosts = run["hosts"].toArray();
        ASSERT_EQ(hosts.size(), 254);
        EXPECT_EQ(hosts[2].toObject()["name"].toString(), "three.test");
        EXPECT_EQ(hosts[2].toObject()["state"].toString(), "in-use");
        EXPECT_EQ(hosts[3].toObject()["state"].toString(), "free");
    } else {
        // Rows end in CR LF, so splitting at LF leaves the CR on the header. With the header at
        // index 0, the index of a row equals its host number.
        const QList<QByteArray> lines = text.split('\n');
        EXPECT_EQ(
            lines[0],
            "ADDRESS,STATE,MAC,NAME,SOURCE,VENDOR,SEEN,FLAGS,DHCP,LEASE,IPV6,KIND,EVIDENCE\r");
        EXPECT_TRUE(lines[3].startsWith("192.0.2.3,in-use,02:00:00:00:00:03,three.test,"))
            << lines[3].toStdString();
        EXPECT_EQ(lines.size(), 256); // header, 254 rows, the end
    }
    EXPECT_TRUE(Window->crt->ShownText().contains("검색 결과를 저장했습니다: " + SavePath));
}

INSTANTIATE_TEST_SUITE_P(Formats, SaveSearch,
                         ::testing::Values(TSaveCase{"Csv", "run.csv"},
                                           TSaveCase{"Json", "run.json"}),
                         RowName);

TEST_F(CheckIPsKeyboard, CountsShowInTheHeaderAndTheEndIsAnnounced) {
    EXPECT_TRUE(Window->lblCounts->text().isEmpty());
    Scan();
    EXPECT_EQ(Window->lblCounts->text(), "사용 중 3 · 사용 가능 251");
    // The label carries two texts: the short counts that are drawn, and a whole sentence as its
    // accessible name under the Notification role. Of 254 hosts 3 are in use, which leaves 251.
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(Window->lblCounts);
    EXPECT_EQ(status->role(), QAccessible::Notification);
    EXPECT_EQ(status->text(QAccessible::Name),
              "IP 검색을 마쳤습니다. 사용 중 3 개, 사용 가능 251 개.");
}

TEST_F(CheckIPsKeyboard, ConsoleRowsAreReadAsText) {
    Scan();
    QAccessibleInterface* console = QAccessible::queryAccessibleInterface(Window->crt);
    ASSERT_NE(console->textInterface(), nullptr);
    const QString text =
        console->textInterface()->text(0, console->textInterface()->characterCount());
    EXPECT_TRUE(text.startsWith("모든 IP 에 대한 사용 여부를 확인했습니다.\n"))
        << text.toStdString();
}

// Every object assistive tools meet has a name; the image, the line and the panels had none.
TEST_F(CheckIPsKeyboard, NoObjectOfTheWindowIsUnnamed) {
    QStringList unnamed;
    // A std::function is used because the lambda calls itself. It checks the children of the node
    // it is given, so the window's own root node is not checked.
    std::function<void(QAccessibleInterface*, const QString&)> walk =
        [&](QAccessibleInterface* node, const QString& path) {
            for (int i = 0; i < node->childCount(); ++i) {
                QAccessibleInterface* child = node->child(i);
                // Grid cells are passed over together with whatever lies below them.
                if (!child || child->role() == QAccessible::Cell)
                    continue;
                // The path is made of role numbers in hexadecimal, which helps to find an object
                // that has no name to report.
                const QString where = path + "/" + QString::number(child->role(), 16);
                // An invisible object may lack a name, but the walk still goes on into its
                // children.
                if (child->text(QAccessible::Name).isEmpty() && !child->state().invisible)
                    unnamed << where + " " +
                                   (child->object() ? child->object()->metaObject()->className()
                                                    : "");
                walk(child, where);
            }
        };
    // Widgets of a window that is not shown count as invisible, which would excuse them from the
    // check.
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    walk(QAccessible::queryAccessibleInterface(Window.get()), "");
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join("\n").toStdString();
}

} // namespace
