#pragma once

#include "platform/system/MsgWindow.h"
#include "platform/system/Workers.h"
#include "scan/ScanSession.h"
#include "tests/ScratchDir.h"
#include "tests/TestApp.h"
#include "tests/scan/ScanStubs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

enum class TViewCall {
    ProbeResult,
    ProbeRunEnded,
    NameFound,
    NamesEnded,
    HistoryRecalled,
    Failure,
    Finished
};

struct TViewEvent {
    TViewCall Call;
    std::size_t Index = 0; // ProbeResult and NameFound: the address's place in the run
};

// Every call a session makes, in the order it made them.
class TRecordingView : public IScanView {
public:
    void ProbeResult(std::size_t index) override {
        Events.push_back({TViewCall::ProbeResult, index});
    }
    void ProbeRunEnded() override { Events.push_back({TViewCall::ProbeRunEnded}); }
    void NameFound(std::size_t index) override { Events.push_back({TViewCall::NameFound, index}); }
    void NamesEnded() override { Events.push_back({TViewCall::NamesEnded}); }
    void HistoryRecalled() override { Events.push_back({TViewCall::HistoryRecalled}); }
    void Failure(const TError& error) override {
        Failures.push_back(error.Reason);
        Events.push_back({TViewCall::Failure});
    }
    void Finished() override {
        Events.push_back({TViewCall::Finished});
        if (OnFinished)
            OnFinished();
    }

    // Where the calls of a kind are in Events.
    std::vector<int> Places(TViewCall call) const {
        std::vector<int> places;
        for (std::size_t i = 0; i < Events.size(); ++i)
            if (Events[i].Call == call)
                places.push_back(static_cast<int>(i));
        return places;
    }
    int Count(TViewCall call) const { return static_cast<int>(Places(call).size()); }
    // -1 when there is none.
    int First(TViewCall call) const {
        const auto places = Places(call);
        return places.empty() ? -1 : places.front();
    }
    int Last(TViewCall call) const {
        const auto places = Places(call);
        return places.empty() ? -1 : places.back();
    }
    std::vector<std::size_t> Indices(TViewCall call) const {
        std::vector<std::size_t> indices;
        for (const TViewEvent& e : Events)
            if (e.Call == call)
                indices.push_back(e.Index);
        return indices;
    }

    std::vector<TViewEvent> Events;
    std::vector<std::string> Failures;
    std::function<void()> OnFinished;
};

// In the order of TViewCall, for the failure messages.
inline constexpr const char* CallNames[] = {"ProbeResult", "ProbeRunEnded",   "NameFound",
                                            "NamesEnded",  "HistoryRecalled", "Failure",
                                            "Finished"};

// The addresses 10.9.8.n of the given host numbers, as the services take them.
inline std::set<std::uint32_t> HostsOf(std::initializer_list<int> hostNos) {
    std::set<std::uint32_t> addresses;
    for (const int n : hostNos)
        addresses.insert(Addr("10.9.8." + std::to_string(n)));
    return addresses;
}

// One session at a time on stub services, with a recording view. Names are always looked up
// through stubs, so no test reaches the system's resolver or asks a device on the network.
class ScanFixture : public ScratchDir {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        TestApp();
    }
    void TearDown() override {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        if (Session)
            Session->Stop();
        Resolver->Open(); // a stopped pass leaves its lookups to end by themselves
        if (Session) {
            EXPECT_TRUE(Session->WaitUntilIdle(deadline)) << "workers of the run still run";
        }
        Session.reset();
        EXPECT_TRUE(TWorkers::WaitForRetired(deadline)) << "workers of an earlier run still run";
        ScratchDir::TearDown();
    }

    // None holds the targets of the tests: lab7 and lab8 up, lab9 down, and the loopback.
    static std::vector<TNetInterface> LabInterfaces() {
        const auto entry = [](const char* name, const char* address, int length, bool up) {
            TNetInterface entry{name, 0, ToWire(ParseHostAddress(address).Value()),
                                ToWire(~std::uint32_t{0} << (32 - length))};
            entry.Up = up;
            entry.Loopback = entry.Name == "lo";
            return entry;
        };
        return {entry("lo", "127.0.0.1", 8, true), entry("lab7", "10.9.9.1", 24, true),
                entry("lab8", "172.16.4.1", 16, true), entry("lab9", "10.8.0.1", 24, false)};
    }

    static std::shared_ptr<TStubArpService> Stub(std::set<std::uint32_t> inUse, bool fail = false) {
        return std::make_shared<TStubArpService>(std::move(inUse), fail);
    }

    // Options that touch nothing of this machine: every run opens this service, the network key is
    // fixed, names come from the stubs, and there is no history.
    TScanOptions Options(std::shared_ptr<IArpService> service) const {
        TScanOptions options;
        options.Resolver = Resolver;
        options.DeviceNames = Devices;
        options.OpenService =
            [service](const TArpServiceScope&) -> TResult<std::shared_ptr<IArpService>> {
            return service;
        };
        options.NetworkKey = [](const TBlock24&, TProbeResults) {
            return std::string("stub network");
        };
        options.Interfaces = [] { return TNetInterfaces(LabInterfaces()); };
        return options;
    }

    // A new session on target, the previous one and what its view saw dropped first.
    TResult<void> Start(TScanOptions options, const char* target = "10.9.8.0/24") {
        Session.reset();
        View.Events.clear();
        View.Failures.clear();
        Session = std::make_unique<TScanSession>(ParseScanTarget(target).Value(),
                                                 std::move(options), View);
        return Session->Start();
    }

    // Delivers the session's messages until the view has had the call.
    testing::AssertionResult Reaches(TViewCall call) {
        if (ProcessEventsUntil([&] { return View.Count(call) > 0; }))
            return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << "no " << CallNames[static_cast<int>(call)] << " within the wait; "
               << View.Events.size() << " calls came";
    }

    // The places of the hosts in use.
    std::vector<std::size_t> InUse() const {
        std::vector<std::size_t> indices;
        for (std::size_t i = 0; i < Session->Hosts().size(); ++i)
            if (Session->Hosts()[i].InUse())
                indices.push_back(i);
        return indices;
    }

    std::string AddressAt(std::size_t index) const {
        return DottedHostOrder(Session->Target().HostAt(index));
    }

    // The places of the hosts named, in the order of the addresses (names come as they settle);
    // a host named twice is there twice.
    std::vector<std::size_t> Named() const {
        auto indices = View.Indices(TViewCall::NameFound);
        std::sort(indices.begin(), indices.end());
        return indices;
    }

    // The names delivered, with their addresses, in the order of the addresses.
    std::vector<std::pair<std::string, std::string>> Names() const {
        std::vector<std::pair<std::string, std::string>> names;
        for (const std::size_t i : Named())
            names.emplace_back(AddressAt(i), Session->Hosts()[i].Name.value_or("(none)"));
        return names;
    }

    std::shared_ptr<TStubResolver> Resolver = std::make_shared<TStubResolver>();
    std::shared_ptr<TStubDeviceNames> Devices = std::make_shared<TStubDeviceNames>();
    TRecordingView View;
    std::unique_ptr<TScanSession> Session;
};
