#pragma once

#include "platform/net/ArpService.h"
#include "platform/net/DeviceNames.h"
#include "platform/net/NameService.h"
#include "tests/Sync.h"

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

inline std::uint32_t Addr(const std::string& dotted) {
    return inet_addr(dotted.c_str());
}

// Answers for a fixed set of addresses with a MAC derived from the last byte.
class TStubArpService : public IArpService {
public:
    explicit TStubArpService(std::set<std::uint32_t> inUse, bool fail = false)
        : FInUse(std::move(inUse)), FFail(fail) {}

    TProbeResult Probe(std::uint32_t address, const TWorkerStop&) override {
        {
            std::lock_guard guard(FLock);
            FProbed.insert(address);
        }
        if (OnProbe)
            OnProbe(address);
        TProbeResult result;
        if (FFail) {
            result.Outcome = TProbeOutcome::Failed;
            result.Error = "stub mechanism broken";
        } else if (FInUse.count(address)) {
            result.Outcome = TProbeOutcome::Answered;
            result.Mac = TMacAddress{0x02, 0, 0, 0, 0, static_cast<std::uint8_t>(ntohl(address))};
            if (auto age = CacheAges.find(address); age != CacheAges.end())
                result.CacheAge = age->second;
            if (const auto others = OtherMacs.find(address); others != OtherMacs.end())
                result.OtherMacs = others->second;
        }
        return result;
    }
    TProbeMethod Method() const override { return TProbeMethod::Fast; }
    std::optional<std::string> InterfaceFor(std::uint32_t) const override { return Link; }
    std::optional<std::string> LinkLost() const override { return Lost; }

    std::set<std::uint32_t> Probed() {
        std::lock_guard guard(FLock);
        return FProbed;
    }

    std::function<void(std::uint32_t)> OnProbe;
    std::optional<std::string> Link = "stub0"; // the interface of every address; none: off-link
    std::optional<std::string> Lost;           // what LinkLost says at the run's end
    // Addresses in use answered only from the cache, with the age of that entry.
    std::map<std::uint32_t, std::chrono::milliseconds> CacheAges;
    // Further MACs that answer for an address in use (a conflict).
    std::map<std::uint32_t, std::vector<TMacAddress>> OtherMacs;

private:
    std::set<std::uint32_t> FInUse;
    bool FFail;
    std::mutex FLock;
    std::set<std::uint32_t> FProbed;
};

// A service with an engine of its own: the test plays the engine, reporting through the sink
// and ending the run with done when it likes.
class TStubEngineService : public TStubArpService {
public:
    using TStubArpService::TStubArpService;

    bool HasEngine() const override { return true; }
    std::shared_ptr<void> StartRun(std::vector<std::uint32_t> addresses,
                                   const TProbeRunOptions& options, TProbeSink sink,
                                   std::function<void()> done) override {
        ++Runs;
        Addresses = std::move(addresses);
        Options = options;
        Sink = std::move(sink);
        Done = std::move(done);
        return std::shared_ptr<void>(nullptr, [stopped = Stopped](void*) { *stopped = true; });
    }

    int Runs = 0;
    std::vector<std::uint32_t> Addresses;
    TProbeRunOptions Options;
    TProbeSink Sink;
    std::function<void()> Done;
    // Set when the run's handle is dropped; shared, so it outlives the service.
    std::shared_ptr<std::atomic<bool>> Stopped = std::make_shared<std::atomic<bool>>(false);
};

// Reverse names from a table; a lookup of Gate's address blocks until Open() is called.
class TStubResolver : public IResolver {
public:
    std::map<std::uint32_t, std::string> Names;
    std::uint32_t Gate = 0;

    std::optional<std::string> Reverse(std::uint32_t address) override {
        {
            std::lock_guard guard(FLock);
            FAsked.push_back(address);
        }
        if (address == Gate)
            FGate.Wait();
        auto it = Names.find(address);
        return it == Names.end() ? std::nullopt : std::optional(it->second);
    }

    bool WasAsked(std::uint32_t address) {
        std::lock_guard guard(FLock);
        return std::find(FAsked.begin(), FAsked.end(), address) != FAsked.end();
    }
    void Open() { FGate.Open(); }
    std::vector<std::uint32_t> Asked() {
        std::lock_guard guard(FLock);
        return FAsked;
    }

private:
    std::mutex FLock;
    TGate FGate{false};
    std::vector<std::uint32_t> FAsked;
};

// Answers with fixed device names at once; with HoldUntilStop it then waits (bounded) for the
// stop request or Release, as the real one listens for its window.
class TStubDeviceNames : public IDeviceNameService {
public:
    std::vector<TDeviceName> Names;
    bool HoldUntilStop = false;

    void Query(const TDeviceNameRequest& request,
               const std::function<void(const TDeviceName&)>& found,
               const std::atomic<bool>& stop) override {
        {
            std::lock_guard guard(FLock);
            FRequests.push_back(request);
        }
        for (const auto& name : Names)
            found(name);
        for (int i = 0; HoldUntilStop && !stop && !FReleased && i < 1000; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        FSawStop = stop.load();
    }

    std::vector<TDeviceNameRequest> Requests() {
        std::lock_guard guard(FLock);
        return FRequests;
    }
    bool SawStop() const { return FSawStop; }
    // Ends a hold as the end of the real one's window does.
    void Release() { FReleased = true; }

private:
    std::mutex FLock;
    std::vector<TDeviceNameRequest> FRequests;
    std::atomic<bool> FSawStop{false};
    std::atomic<bool> FReleased{false};
};
