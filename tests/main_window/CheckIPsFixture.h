/*
 * Runs the real window on stubbed probes, name lookups and a flush command, and steps it through a
 * search. Search starts it, ProbingComplete waits for the probe workers, and NamingDone waits for
 * the name pass; Scan does all three, while ToNaming stops within the name pass. What the window's
 * ARP opener uses sits behind shared pointers, so a later InstallArp reaches a window already
 * open. TearDown releases held workers before waiting for them. The functions at the end build the
 * console output that ConsoleShows compares with.
 */
#pragma once

#include "ConsoleScript.h"

#include "main_window/CheckIPs.h"
#include "platform/net/NameService.h"
#include "platform/ui/StringGrid.h"
#include "tests/Sync.h"
#include "tests/TestApp.h"
#include "tests/scan/ScanStubs.h"

#include "controls/gradient/qbGradiBtn.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

// A window on stub probes and names in the documentation network 192.0.2.0/24: hosts 3, 17
// and 100 answer, 3 and 17 have names.
class CheckIPsFixture : public ::testing::Test {
protected:
    static constexpr const char* Local = "192.0.2.10";

    // Widgets need the application object, so TestApp comes first. Names, service and flush mark
    // are ready before Open, which builds the window from them.
    void SetUp() override {
        TestApp();
        InstallArp(false);
        Resolver->Names[Addr("192.0.2.3")] = "three.test";
        Resolver->Names[Addr("192.0.2.17")] = "printer,17.test";
        // The process id keeps test processes running side by side apart. A mark left by an
        // earlier process with the same id is removed, so finding the file means the command ran.
        FlushMark =
            std::filesystem::temp_directory_path() / ("lumvex-flush-" + std::to_string(getpid()));
        std::filesystem::remove(FlushMark);
        Open(Local);
    }

    // The order matters: a worker still held at a gate could not finish, and the waits below would
    // run out. The window goes only after its probe and name workers, and the last wait covers
    // those it has retired.
    void TearDown() override {
        // Workers of this test end before the next test starts a run.
        ProbeGate.Open();
        Resolver->Open();
        if (ProbeWorkersRun) {
            EXPECT_TRUE(ProbingComplete());
        }
        if (NameWorker) {
            EXPECT_TRUE(ProcessEventsUntil([this] { return NameWorker.Finished(); }));
        }
        Window.reset();
        EXPECT_TRUE(
            TWorkers::WaitForRetired(std::chrono::steady_clock::now() + std::chrono::seconds(10)))
            << "workers of the window still run";
        std::filesystem::remove(FlushMark);
    }

    // The pointer is for looking at the stub; ownership stays with the holder, and installing
    // another service gives up that share.
    TStubArpService* InstallArp(bool fail) {
        auto arp = std::make_shared<TStubArpService>(
            std::set{Addr("192.0.2.3"), Addr("192.0.2.17"), Addr("192.0.2.100")}, fail);
        // Runs inside a probe and uses the fixture's gate, so probes must have ended before the
        // fixture is destroyed.
        arp->OnProbe = [this](std::uint32_t) { ProbeGate.Wait(); };
        InstallArp(arp);
        return arp.get();
    }
    // Every later search opens this service; a null one fails to open with the error.
    void InstallArp(std::shared_ptr<IArpService> arp, std::string error = {}) {
        // Service and error change under one lock, so the opener does not pair a new service with
        // an old error.
        std::lock_guard guard(*ArpLock);
        *Arp = std::move(arp);
        *ArpError = std::move(error);
    }

    void Open(std::optional<std::string> local) {
        // Without this the old window would live on until the new one had been built.
        Window.reset();
        TCheckIPsSystem system;
        system.LocalAddress = [local] { return local; };
        system.HostNameAddress = HostNameAddress;
        system.Resolver = Resolver;
        system.DeviceNames = Devices;
        // FlushCommand, like HostNameAddress, is read here, so a test that changes it must call
        // Open again for it to take effect.
        system.ArpFlushCommand =
            FlushCommand.empty() ? "touch " + FlushMark.string() : FlushCommand;
        // Captures the shared holders, not the fixture. Each call looks up the service installed
        // at that moment and wraps it anew, but the wrappers share one count, so probes of
        // successive searches add up.
        system.OpenArpService =
            [lock = ArpLock, arp = Arp, error = ArpError,
             probes = Probes](const TArpServiceScope&) -> TResult<std::shared_ptr<IArpService>> {
            std::lock_guard guard(*lock);
            if (!*arp)
                return Error(*error);
            return std::shared_ptr<IArpService>(std::make_shared<TCountedArp>(*arp, probes));
        };
        // Last before the window is built, so a derived fixture can replace anything set above.
        Configure(system);
        Window = std::make_unique<TfrmCheckIPs>(system);
    }

    // What a derived fixture adds to the window's system.
    virtual void Configure(TCheckIPsSystem&) {}

    void Search() {
        Window->btnSearch->click();
        // The old value is kept, since a click that starts no probing must not hide workers of an
        // earlier search.
        ProbeWorkersRun = ProbeWorkersRun || Window->State() == TCheckIPsState::Probing;
    }
    // Every probe worker of the search has returned and its result has been handled.
    bool ProbingComplete() {
        // A count of zero is not enough while a session is open: it also occurs before the first
        // probe and between two. If the wait runs out the flag stays true, and TearDown waits once
        // more.
        ProbeWorkersRun = !ProcessEventsUntil([this] {
            return Probes->Running == 0 &&
                   (!Window || Window->State() == TCheckIPsState::Closed || !Window->Session() ||
                    Window->Session()->ProbeRunOver());
        });
        return !ProbeWorkersRun;
    }
    // Searches until the name pass runs. Unless the test holds a lookup itself, host 100's
    // is held until the window has been seen naming.
    void ToNaming() {
        // Host 100 answers but has no name. Holding its lookup keeps the name pass from ending
        // before the state is checked; a gate the test has set itself is left closed.
        const bool hold = Resolver->Gate == 0;
        if (hold)
            Resolver->Gate = Addr("192.0.2.100");
        Search();
        ASSERT_TRUE(ProbingComplete());
        ASSERT_EQ(Window->State(), TCheckIPsState::Naming);
        NameWorker = Window->FindThread();
        if (hold)
            Resolver->Open();
    }
    bool NamingDone() {
        return ProcessEventsUntil([this] { return Window->State() == TCheckIPsState::Idle; });
    }
    // The state is not checked for Naming here, because nothing holds the lookups and the pass may
    // already be over.
    void Scan() {
        Search();
        ASSERT_TRUE(ProbingComplete());
        NameWorker = Window->FindThread();
        ASSERT_TRUE(NamingDone());
    }

    void ShowActive() {
        Window->show();
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    }
    // Presses a key in the context menu once it has opened, and waits for it to close.
    void InMenu(Qt::Key key, const std::function<void()>& open) {
        bool seen = false;
        // Set up before open is called, because open may not return until the menu has closed. The
        // timer then fires in the event loop running at that time.
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(ProcessEventsUntil([] { return QApplication::activePopupWidget(); }));
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            seen = menu != nullptr;
            if (menu)
                QTest::keyClick(menu, key);
            else if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        });
        open();
        EXPECT_TRUE(ProcessEventsUntil([] { return !QApplication::activePopupWidget(); }));
        EXPECT_TRUE(seen) << "no menu opened";
    }
    // A mouse press on the host's cell of the real grid.
    void ClickHost(int host) {
        // CellRect takes the column first, unlike the accessibility table's cellAt.
        const TRect cell =
            Window->grd->CellRect(TResultCells::ColOf(host), TResultCells::RowOf(host));
        QTest::mouseClick(Window->grd, Qt::LeftButton, {}, QPoint(cell.Left + 30, cell.Top + 16));
    }

    ::testing::AssertionResult ConsoleShows(const TConsoleScript& script) {
        // The reference console is new on each call, so the script must describe the whole
        // expected content, not just what was added since the last check.
        return TReferenceConsole().Play(script).Matches(*Window->crt);
    }

    // Counts the probes under way, so a test ends only once its workers have.
    struct TProbeCount {
        // Atomic because workers change it while the test's thread reads it.
        std::atomic<int> Running{0};
    };
    class TCountedArp : public IArpService {
    public:
        TCountedArp(std::shared_ptr<IArpService> arp, std::shared_ptr<TProbeCount> count)
            : FArp(std::move(arp)), FCount(std::move(count)) {}
        TProbeResult Probe(std::uint32_t address, const TWorkerStop& stop) override {
            // Time spent held at the gate counts as running, since the stub's OnProbe is called
            // within Probe.
            ++FCount->Running;
            TProbeResult result = FArp->Probe(address, stop);
            --FCount->Running;
            return result;
        }
        TProbeMethod Method() const override { return FArp->Method(); }
        std::optional<std::string> InterfaceFor(std::uint32_t address) const override {
            return FArp->InterfaceFor(address);
        }
        std::optional<std::string> LinkLost() const override { return FArp->LinkLost(); }

    private:
        std::shared_ptr<IArpService> FArp;
        std::shared_ptr<TProbeCount> FCount;
    };

    std::shared_ptr<std::mutex> ArpLock = std::make_shared<std::mutex>();
    std::shared_ptr<std::shared_ptr<IArpService>> Arp =
        std::make_shared<std::shared_ptr<IArpService>>();
    std::shared_ptr<std::string> ArpError = std::make_shared<std::string>();
    std::shared_ptr<TProbeCount> Probes = std::make_shared<TProbeCount>();
    std::string FlushCommand; // empty: one that leaves FlushMark
    // What this machine's name resolves to, asked by the window's worker; none: not asked.
    std::function<std::optional<std::string>()> HostNameAddress;
    TGate ProbeGate;
    std::shared_ptr<TStubResolver> Resolver = std::make_shared<TStubResolver>();
    std::shared_ptr<TStubDeviceNames> Devices = std::make_shared<TStubDeviceNames>();
    std::filesystem::path FlushMark;
    std::unique_ptr<TfrmCheckIPs> Window;
    // Kept from the name pass so that TearDown can wait for the thread; empty if the test started
    // none.
    TThreadRef NameWorker;
    // Set when a search reaches Probing and cleared when ProbingComplete has seen its end; tells
    // TearDown whether to wait.
    bool ProbeWorkersRun = false;
};

inline TConsoleScript StartLines(const QString& prefix) {
    return {ClearConsole(),
            Line(clWhite, "IP 검색을 시작합니다. : " + prefix + "1 ~ " + prefix + "254"),
            Rule(clGreen),
            Line(clSilver, "IP 검색은 시스템과 네트워크 상태에 따라 수초에서 수십초가 걸립니다."),
            PlainLine("잠시만 기다려 주십시오.")};
}

inline TConsoleScript NamingLines() {
    return {ClearConsole(), Line(clLime, "모든 IP 에 대한 사용 여부를 확인했습니다."),
            Rule(clSilver), Line(clSilver, "사용하고 있는 IP 의 호스트 이름을 검색하겠습니다."),
            PlainLine("호스트 이름 검색은 다소 시간이 걸립니다.")};
}

// The left script is taken by value, so the caller's own copy stays as it was and chained sums
// keep their order.
inline TConsoleScript operator+(TConsoleScript a, const TConsoleScript& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
