#pragma once

// Recorded frames in place of the wire below the packet socket: a responder answers each
// request with frames of its choice, which the real reply listener then receives.
#include "platform/net/PacketArpService.h"
#include "platform/net/PacketLink.h"

#include <arpa/inet.h>
#include <sys/eventfd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

using TFrame = std::vector<std::byte>;

inline std::uint32_t Ip(const char* text) {
    return inet_addr(text);
}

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
};

// Shared between a test and the link the service owns.
class TReplayWire {
public:
    // Called for each request sent, with its target and its number for that target (from 1).
    std::function<std::vector<TRecorded>(std::uint32_t target, int nth)> Respond;
    bool SendFails = false;

    TReplayWire() : FReadable(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~TReplayWire() { close(FReadable); }

    void Push(std::vector<TRecorded> frames) {
        std::lock_guard guard(FLock);
        for (auto& frame : frames)
            FQueue.push_back(std::move(frame));
        Signal();
    }
    // The next receive fails with this errno, as a socket with a pending error does.
    void Break(int error) {
        std::lock_guard guard(FLock);
        FBreak = error;
        Signal();
    }
    int Requests(std::uint32_t target) {
        std::lock_guard guard(FLock);
        int count = 0;
        for (const auto sent : FSent)
            count += sent == target;
        return count;
    }

private:
    friend class TReplayLink;
    void Signal() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(FReadable, &one, sizeof one);
    }

    int FReadable;
    std::mutex FLock;
    std::deque<TRecorded> FQueue;
    std::vector<std::uint32_t> FSent;
    int FBreak = 0;
};

class TReplayLink : public IArpLink {
public:
    explicit TReplayLink(std::shared_ptr<TReplayWire> wire) : FWire(std::move(wire)) {}

    int Fd() const override { return FWire->FReadable; }

    ssize_t Receive(std::span<std::byte> buffer, bool& outgoing) override {
        std::lock_guard guard(FWire->FLock);
        if (FWire->FBreak) {
            errno = FWire->FBreak;
            return -1;
        }
        if (FWire->FQueue.empty()) {
            std::uint64_t count;
            [[maybe_unused]] const ssize_t got = read(FWire->FReadable, &count, sizeof count);
            errno = EAGAIN;
            return -1;
        }
        TRecorded frame = std::move(FWire->FQueue.front());
        FWire->FQueue.pop_front();
        const std::size_t length = std::min(frame.Bytes.size(), buffer.size());
        std::copy_n(frame.Bytes.begin(), length, buffer.begin());
        outgoing = frame.Outgoing;
        return static_cast<ssize_t>(length);
    }

    bool SendBroadcast(std::span<const std::byte> frame) override {
        if (FWire->SendFails) {
            errno = ENOBUFS;
            return false;
        }
        std::uint32_t target = 0;
        std::memcpy(&target, frame.data() + 24, sizeof target);
        int nth = 0;
        {
            std::lock_guard guard(FWire->FLock);
            FWire->FSent.push_back(target);
            nth = static_cast<int>(std::count(FWire->FSent.begin(), FWire->FSent.end(), target));
        }
        if (FWire->Respond)
            FWire->Push(FWire->Respond(target, nth));
        return true;
    }

private:
    std::shared_ptr<TReplayWire> FWire;
};

// One interface, eth0 at 10.77.0.250/24.
inline TNetInterfaces ReplayInterfaces() {
    TNetInterface eth0;
    eth0.Name = "eth0";
    eth0.Index = 2;
    eth0.Address = Ip("10.77.0.250");
    eth0.Mask = Ip("255.255.255.0");
    eth0.Mac = Mac(0xfa);
    eth0.Up = true;
    return TNetInterfaces({eth0});
}

// The fast service on eth0 over the replay wire.
inline std::unique_ptr<TPacketArpService> ReplayService(std::shared_ptr<TReplayWire> wire) {
    return std::make_unique<TPacketArpService>(
        ReplayInterfaces(), [wire](unsigned, std::string&) -> std::unique_ptr<IArpLink> {
            return std::make_unique<TReplayLink>(wire);
        });
}
