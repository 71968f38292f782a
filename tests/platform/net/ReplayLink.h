#pragma once

// Recorded frames in place of the wire below the packet socket, and a clock that moves only
// when everything waits on it: a responder answers each request with frames of its choice,
// the real reply listener (or probe engine) receives them, and the schedule runs in steps
// instead of in real time, so no outcome depends on how the threads are scheduled.
#include "platform/base/FileDescriptor.h"
#include "platform/net/ArpFrame.h"
#include "platform/net/IPv4Text.h"
#include "platform/net/PacketArpService.h"
#include "platform/net/PacketLink.h"
#include "platform/net/PacketProbeEngine.h"
#include "platform/net/ProbeClock.h"
#include "tests/TestWorkers.h"
#include "tests/platform/net/Ip.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

using TFrame = std::vector<std::byte>;

inline TMacAddress Mac(int last) {
    return {0x02, 0, 0, 0, 0, static_cast<std::uint8_t>(last)};
}

// An ARP packet as a SOCK_DGRAM packet socket carries it, byte by byte.
inline TFrame ArpFrame(int op, const TMacAddress& senderMac, const char* senderIp,
                       const char* targetIp) {
    TFrame frame = {std::byte(0), std::byte(1), std::byte(0x08), std::byte(0),
                    std::byte(6), std::byte(4), std::byte(0),    std::byte(op)};
    const auto append = [&](const auto& bytes, std::size_t length) {
        const auto* p = reinterpret_cast<const std::byte*>(bytes);
        frame.insert(frame.end(), p, p + length);
    };
    const std::uint32_t sender = Ip(senderIp), target = Ip(targetIp);
    const TMacAddress zero{};
    append(senderMac.data(), 6);
    append(&sender, 4);
    append(zero.data(), 6);
    append(&target, 4);
    return frame;
}

inline TFrame Reply(const TMacAddress& senderMac, const char* senderIp) {
    return ArpFrame(2, senderMac, senderIp, "10.77.0.250");
}

struct TRecorded {
    TFrame Bytes;
    bool Outgoing = false;
    // How long after the request it reaches the links: never at the same instant, as on a
    // real wire.
    std::chrono::milliseconds Delay{1};
    TFrameOrigin Origin; // besides Outgoing: another station's frame, a VLAN tag
};

// Shared between a test and the links the service opens; also the service's clock.
class TReplayWire : public IProbeClock {
public:
    // Called for each request sent, with its target and its number for that target (from 1).
    std::function<std::vector<TRecorded>(std::uint32_t target, int nth)> Respond;
    // Instead of Respond where a responder looks at the whole request (its sender, say).
    std::function<std::vector<TRecorded>(const TArpPacket& request)> RespondToPacket;

    // The next count sends (every one, for -1) are not taken and fail with error: EAGAIN or
    // ENOBUFS as from a full queue, anything else as from a link that refuses frames.
    void FailSends(int error, int count = -1) {
        std::lock_guard guard(FLock);
        FSendError = error;
        FSendFailures = count;
    }

    TTime Now() override {
        std::lock_guard guard(FLock);
        return FNow;
    }

    // A sleeper notified by Advance stays pinned until Advance is done with it, so its
    // condition variable outlives the notice.
    void WaitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                   TTime until) override {
        auto sleeper = std::make_shared<TSleeper>(TSleeper{&wake, lock.mutex(), until});
        {
            std::lock_guard guard(FLock);
            if (FNow >= until)
                return;
            FSleepers.push_back(sleeper);
            FChanged.notify_all();
        }
        wake.wait(lock);
        lock.unlock();
        {
            std::unique_lock guard(FLock);
            std::erase(FSleepers, sleeper);
            FChanged.wait(guard, [&] { return sleeper->Pinned == 0; });
            FChanged.notify_all();
        }
        lock.lock();
    }

    // As the engine's wait: a wake-up of its own beside the descriptors, so the descriptors
    // become ready only when frames arrive, and the time comes only when the wire moves it.
    int Poll(std::span<pollfd> fds, TTime until) override {
        if (const int ready = poll(fds.data(), fds.size(), 0); ready != 0)
            return ready;
        auto sleeper = std::make_shared<TSleeper>();
        sleeper->Until = until;
        sleeper->Fd = TFileDescriptor(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        {
            std::lock_guard guard(FLock);
            if (FNow >= until)
                return 0;
            FSleepers.push_back(sleeper);
            FChanged.notify_all();
        }
        std::vector<pollfd> all(fds.begin(), fds.end());
        all.push_back({sleeper->Fd.Get(), POLLIN, 0});
        const int ready = poll(all.data(), all.size(), 30'000);
        if (ready == 0)
            ADD_FAILURE() << "a poll on the replay wire waited 30 s of real time";
        {
            std::lock_guard guard(FLock);
            std::erase(FSleepers, sleeper);
            FChanged.notify_all();
        }
        std::copy_n(all.begin(), fds.size(), fds.begin());
        if (ready < 0)
            return ready;
        return static_cast<int>(
            std::count_if(fds.begin(), fds.end(), [](const pollfd& fd) { return fd.revents; }));
    }

    // Other stations' frames, at every open link now: traffic no request of ours brought.
    void Hear(const std::vector<TFrame>& frames) {
        std::lock_guard guard(FLock);
        for (auto* link : FLinks) {
            for (const TFrame& frame : frames)
                link->Queue.push_back({frame});
            Signal(*link);
        }
    }
    // Every open link has been read empty since its last frame came.
    bool Drained() {
        std::lock_guard guard(FLock);
        return std::all_of(FLinks.begin(), FLinks.end(), [](auto* link) { return link->Quiet; });
    }

    // Every receive fails with this errno, as on a socket with a pending error; 0 mends it.
    void Break(int error) {
        std::lock_guard guard(FLock);
        FBreak = error;
        for (auto* link : FLinks)
            Signal(*link);
    }

    // Requests that reached the wire for target.
    int Requests(std::uint32_t target) {
        std::lock_guard guard(FLock);
        const auto found = FRequests.find(target);
        return found == FRequests.end() ? 0 : found->second;
    }
    // The stations frames were sent to alone, in order.
    std::vector<TMacAddress> Stations() {
        std::lock_guard guard(FLock);
        return FStations;
    }
    // Every request that reached the wire, by the time it did.
    std::vector<TTime> SendTimes() {
        std::lock_guard guard(FLock);
        return FSendTimes;
    }

    // Runs the probes in parallel and returns their results in order.
    std::vector<TProbeResult> ProbeAll(IArpService& service,
                                       const std::vector<const char*>& addresses) {
        std::vector<TProbeResult> results(addresses.size());
        std::vector<std::thread> probes;
        Drive(static_cast<int>(addresses.size()), [&] {
            for (std::size_t i = 0; i < addresses.size(); ++i)
                probes.emplace_back([&, i] {
                    results[i] = service.Probe(Ip(addresses[i]), {});
                    Finished();
                });
        });
        for (auto& probe : probes)
            probe.join();
        return results;
    }

    // Calls start, which sets going the given number of workers that wait on this clock and
    // each call Finished at their end, and returns once all have. Whenever every worker waits
    // on the clock and every link has been read empty, the clock moves to the next event: a
    // worker's next moment or a frame's arrival.
    void Drive(int workers, const std::function<void()>& start) {
        {
            std::lock_guard guard(FLock);
            FRunning += workers;
        }
        start();
        bool stuck = false;
        for (;;) {
            std::unique_lock guard(FLock);
            const auto bound = stuck ? std::chrono::milliseconds(100) : std::chrono::seconds(10);
            const bool settled = FChanged.wait_for(
                guard, bound, [&] { return FRunning == 0 || (!stuck && Quiet()); });
            if (FRunning == 0)
                break;
            if (!settled && !stuck) {
                ADD_FAILURE() << "the replay stopped moving at " << Elapsed() << " ms with "
                              << FRunning << " workers running";
                stuck = true; // from here the clock runs out, so every worker ends
            }
            const TTime next = stuck ? FNow + std::chrono::hours(1) : NextEvent();
            guard.unlock();
            Advance(next);
        }
    }

    void Finished() {
        std::lock_guard guard(FLock);
        --FRunning;
        FChanged.notify_all();
    }

private:
    friend class TReplayLink;

    // Woken through Wake under Lock, or for a poll by a write to Fd.
    struct TSleeper {
        std::condition_variable* Wake = nullptr;
        std::mutex* Lock = nullptr;
        TTime Until;
        bool Woken = false;
        int Pinned = 0;
        TFileDescriptor Fd;
    };
    struct TLinkState {
        int Readable;
        std::deque<TRecorded> Queue;
        bool Quiet = true; // its listener found the queue empty after the last frame came
    };
    struct TInFlight {
        TTime Arrival;
        TRecorded Frame;
    };

    void Signal(TLinkState& link) {
        link.Quiet = false;
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(link.Readable, &one, sizeof one);
    }

    long long Elapsed() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(FNow - TTime{}).count();
    }

    bool Quiet() const {
        const auto asleep = std::count_if(FSleepers.begin(), FSleepers.end(),
                                          [](const auto& sleeper) { return !sleeper->Woken; });
        return asleep == FRunning &&
               std::all_of(FLinks.begin(), FLinks.end(), [](auto* link) { return link->Quiet; });
    }

    TTime NextEvent() const {
        TTime next = TTime::max();
        for (const auto& sleeper : FSleepers)
            if (!sleeper->Woken)
                next = std::min(next, sleeper->Until);
        for (const auto& flight : FInFlight)
            next = std::min(next, flight.Arrival);
        return next;
    }

    void Advance(TTime to) {
        std::vector<std::shared_ptr<TSleeper>> due;
        {
            std::lock_guard guard(FLock);
            FNow = std::max(FNow, to);
            std::erase_if(FInFlight, [&](TInFlight& flight) {
                if (flight.Arrival > FNow)
                    return false;
                for (auto* link : FLinks) {
                    link->Queue.push_back(flight.Frame);
                    Signal(*link);
                }
                return true;
            });
            for (const auto& sleeper : FSleepers)
                if (!sleeper->Woken && sleeper->Until <= FNow) {
                    sleeper->Woken = true;
                    ++sleeper->Pinned;
                    due.push_back(sleeper);
                }
        }
        for (const auto& sleeper : due) {
            if (!sleeper->Wake) {
                const std::uint64_t one = 1;
                [[maybe_unused]] const ssize_t written = write(sleeper->Fd.Get(), &one, sizeof one);
                continue;
            }
            std::lock_guard guard(*sleeper->Lock);
            sleeper->Wake->notify_all();
        }
        std::lock_guard guard(FLock);
        for (const auto& sleeper : due)
            --sleeper->Pinned;
        FChanged.notify_all();
    }

    std::mutex FLock;
    std::condition_variable FChanged;
    TTime FNow{};
    int FRunning = 0;
    std::vector<std::shared_ptr<TSleeper>> FSleepers;
    std::vector<TLinkState*> FLinks;
    std::deque<TInFlight> FInFlight;
    std::unordered_map<std::uint32_t, int> FRequests;
    std::vector<TTime> FSendTimes;
    std::vector<TMacAddress> FStations;
    int FSendError = 0;
    int FSendFailures = 0;
    int FBreak = 0;
};

// .5's owner answers every request at once, a second device for it (Mac(0x55)) only the nth
// request, this late: an address conflict.
inline std::shared_ptr<TReplayWire> TwinAnswers(int nth, std::chrono::milliseconds delay) {
    auto wire = std::make_shared<TReplayWire>();
    wire->Respond = [nth, delay](std::uint32_t, int request) {
        std::vector<TRecorded> replies{{Reply(Mac(5), "10.77.0.5")}};
        if (request == nth)
            replies.push_back({Reply(Mac(0x55), "10.77.0.5"), false, delay});
        return replies;
    };
    return wire;
}

// One open link: it hears only what reaches the wire while it is open, as a socket does.
class TReplayLink : public IArpLink {
public:
    explicit TReplayLink(std::shared_ptr<TReplayWire> wire) : FWire(std::move(wire)) {
        FState.Readable = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        std::lock_guard guard(FWire->FLock);
        FWire->FLinks.push_back(&FState);
        if (FWire->FBreak)
            FWire->Signal(FState);
    }
    ~TReplayLink() override {
        {
            std::lock_guard guard(FWire->FLock);
            std::erase(FWire->FLinks, &FState);
            FWire->FChanged.notify_all();
        }
        close(FState.Readable);
    }

    int Fd() const override { return FState.Readable; }

    ssize_t Receive(std::span<std::byte> buffer, TFrameOrigin& origin) override {
        std::lock_guard guard(FWire->FLock);
        if (FWire->FBreak) { // not quiet: the listener dies of it rather than waiting again
            errno = FWire->FBreak;
            return -1;
        }
        if (FState.Queue.empty()) {
            std::uint64_t count;
            [[maybe_unused]] const ssize_t got = read(FState.Readable, &count, sizeof count);
            FState.Quiet = true;
            FWire->FChanged.notify_all();
            errno = EAGAIN;
            return -1;
        }
        TRecorded frame = std::move(FState.Queue.front());
        FState.Queue.pop_front();
        const std::size_t length = std::min(frame.Bytes.size(), buffer.size());
        std::copy_n(frame.Bytes.begin(), length, buffer.begin());
        origin = frame.Origin;
        origin.Outgoing = origin.Outgoing || frame.Outgoing;
        return static_cast<ssize_t>(length);
    }

    // Never waits for room, so both sends are one.
    bool SendBroadcast(std::span<const std::byte> frame) override {
        std::uint32_t target = 0;
        std::memcpy(&target, frame.data() + 24, sizeof target);
        int nth = 0;
        {
            std::lock_guard guard(FWire->FLock);
            if (FWire->FSendFailures != 0) {
                if (FWire->FSendFailures > 0)
                    --FWire->FSendFailures;
                errno = FWire->FSendError;
                return false;
            }
            nth = ++FWire->FRequests[target];
            FWire->FSendTimes.push_back(FWire->FNow);
        }
        if (!FWire->Respond && !FWire->RespondToPacket)
            return true;
        // May break the wire.
        auto answers = FWire->RespondToPacket ? FWire->RespondToPacket(*ParseArpPacket(frame))
                                              : FWire->Respond(target, nth);
        std::lock_guard guard(FWire->FLock);
        for (auto& answer : answers)
            FWire->FInFlight.push_back({FWire->FNow + answer.Delay, std::move(answer)});
        return true;
    }
    bool TrySendBroadcast(std::span<const std::byte> frame) override {
        return SendBroadcast(frame);
    }
    // On the wire as a broadcast: only the sending is told apart.
    bool SendTo(std::span<const std::byte> frame, const TMacAddress& station) override {
        {
            std::lock_guard guard(FWire->FLock);
            FWire->FStations.push_back(station);
        }
        return SendBroadcast(frame);
    }

private:
    std::shared_ptr<TReplayWire> FWire;
    TReplayWire::TLinkState FState;
};

// eth0 at 10.77.0.250, a /24 unless told.
inline TNetInterface ReplayInterface(const char* mask = "255.255.255.0") {
    TNetInterface eth0;
    eth0.Name = "eth0";
    eth0.Index = 2;
    eth0.Address = Ip("10.77.0.250");
    eth0.Mask = Ip(mask);
    eth0.Mac = Mac(0xfa);
    eth0.Up = true;
    return eth0;
}

inline TNetInterfaces ReplayInterfaces() {
    return TNetInterfaces({ReplayInterface()});
}

// Opens a link on the replay wire, as the packet socket opener does.
inline TArpLinkOpener ReplayOpener(std::shared_ptr<TReplayWire> wire) {
    return [wire](unsigned) -> TResult<std::unique_ptr<IArpLink>> {
        return std::unique_ptr<IArpLink>(std::make_unique<TReplayLink>(wire));
    };
}

// The fast service on eth0 over the replay wire, on its clock.
inline std::unique_ptr<TPacketArpService> ReplayService(std::shared_ptr<TReplayWire> wire) {
    TReplayWire& clock = *wire;
    return std::make_unique<TPacketArpService>(ReplayInterfaces(), ReplayOpener(wire), clock);
}

// What one engine run handed over, in order.
struct TEngineRun {
    std::vector<std::pair<std::uint32_t, TProbeResult>> Settled;
    int Done = 0;
    std::uint64_t FramesSent = 0;

    const TProbeResult* Of(const char* address) const {
        for (const auto& [settled, result] : Settled)
            if (settled == Ip(address))
                return &result;
        return nullptr;
    }
};

// Runs the probe engine on the replay wire and its clock until it is done, and checks what
// every run must keep: each target settled exactly once, then done once.
inline TEngineRun RunEngine(const std::shared_ptr<TReplayWire>& wire,
                            const std::vector<std::uint32_t>& targets,
                            TProbeRunOptions options = {},
                            const TNetInterface& link = ReplayInterface()) {
    TEngineRun run;
    std::mutex lock; // the engine thread writes, this one reads once the engine is gone
    TTestWorkers workers;
    options.StartWorker = workers.Starter();
    TResult<std::unique_ptr<TPacketProbeEngine>> engine = Error("not started");
    wire->Drive(1, [&] {
        engine = TPacketProbeEngine::Start(
            link, targets, options,
            [&](std::uint32_t address, TProbeResult result) {
                std::lock_guard guard(lock);
                EXPECT_EQ(run.Done, 0) << "settled after done: " << DottedIPv4(address);
                run.Settled.emplace_back(address, std::move(result));
            },
            [&] {
                {
                    std::lock_guard guard(lock);
                    ++run.Done;
                }
                wire->Finished();
            },
            ReplayOpener(wire), *wire);
        if (!engine) {
            ADD_FAILURE() << "the engine did not start: " << engine.Reason();
            wire->Finished();
        }
    });
    if (engine)
        run.FramesSent = (*engine)->FramesSent();
    engine = Error("stopped");
    std::lock_guard guard(lock);
    EXPECT_EQ(run.Done, 1);
    std::vector<std::uint32_t> settled, expected = targets;
    for (const auto& entry : run.Settled)
        settled.push_back(entry.first);
    std::sort(settled.begin(), settled.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(settled == expected)
        << run.Settled.size() << " settled of " << targets.size() << " targets, or some twice";
    return run;
}
