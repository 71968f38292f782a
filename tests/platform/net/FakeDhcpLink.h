#pragma once

#include "platform/base/FileDescriptor.h"
#include "platform/net/DhcpLink.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <vector>

// Packets in place of the wire below the DHCP link: what a test queues (before the link is
// read) is received in order, what the code sends is kept, and Respond may queue answers to each
// packet sent. The descriptor is readable while a packet waits or a failure is set, as a
// socket's is.
class TFakeDhcpLink : public IDhcpLink {
public:
    struct TPacket {
        std::vector<std::byte> Bytes;
        TDhcpFrameOrigin Origin;
    };

    std::function<std::vector<TPacket>(const std::vector<std::byte>& sent)> Respond;
    std::vector<std::vector<std::byte>> Sent;
    int FailWith = 0; // an errno that Receive reports once the queue is empty
    // Every packet queued was read and the reader has come back for the descriptor, as a
    // listener does before each wait: what it read has been handed on.
    bool HandedOn() const { return FDrained && FFdAsked > FAskedAtDrain; }

    void Push(TPacket packet) {
        FQueue.push_back(std::move(packet));
        FDrained = false;
        Wake();
    }
    void Fail(int errnum) {
        FailWith = errnum;
        Wake();
    }

    int Fd() const override {
        ++FFdAsked;
        return FReadable.Get();
    }

    ssize_t Receive(std::span<std::byte> buffer, TDhcpFrameOrigin& origin) override {
        if (FQueue.empty()) {
            if (!FailWith) {
                std::uint64_t count;
                (void)!read(FReadable.Get(), &count, sizeof count);
                FAskedAtDrain = FFdAsked.load();
                FDrained = true;
            }
            errno = FailWith ? FailWith : EAGAIN;
            return -1;
        }
        const TPacket packet = std::move(FQueue.front());
        FQueue.pop_front();
        const std::size_t length = std::min(buffer.size(), packet.Bytes.size());
        std::memcpy(buffer.data(), packet.Bytes.data(), length);
        origin = packet.Origin;
        return static_cast<ssize_t>(length);
    }

    bool SendBroadcast(std::span<const std::byte> packet) override {
        Sent.emplace_back(packet.begin(), packet.end());
        if (Respond)
            for (TPacket& answer : Respond(Sent.back()))
                Push(std::move(answer));
        return true;
    }

    // How a listener's thread takes link over, as it would open its own.
    static TDhcpLinkStart HandOver(std::unique_ptr<TFakeDhcpLink>& link) {
        return [&link](int) -> TResult<std::unique_ptr<IDhcpLink>> {
            return std::unique_ptr<IDhcpLink>(std::move(link));
        };
    }

private:
    void Wake() {
        const std::uint64_t one = 1;
        (void)!write(FReadable.Get(), &one, sizeof one);
    }
    TFileDescriptor FReadable{eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
    mutable std::atomic<int> FFdAsked{0};
    std::atomic<int> FAskedAtDrain{0};
    std::atomic<bool> FDrained{false};
    std::deque<TPacket> FQueue;
};
