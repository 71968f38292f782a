#pragma once

#include "platform/base/FileDescriptor.h"
#include "platform/net/DhcpLink.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <vector>

// Packets in place of the wire below the DHCP link: what a test queues is received in order,
// what the code sends is kept, and Respond may queue answers to each packet sent.
class TFakeDhcpLink : public IDhcpLink {
public:
    struct TPacket {
        std::vector<std::byte> Bytes;
        TDhcpFrameOrigin Origin;
    };

    TFakeDhcpLink() { Wake(); }

    std::function<std::vector<TPacket>(const std::vector<std::byte>& sent)> Respond;
    std::vector<std::vector<std::byte>> Sent;
    std::deque<TPacket> Queue;
    int FailWith = 0; // an errno that Receive reports once the queue is empty

    int Fd() const override { return FReadable.Get(); }

    ssize_t Receive(std::span<std::byte> buffer, TDhcpFrameOrigin& origin) override {
        if (Queue.empty()) {
            errno = FailWith ? FailWith : EAGAIN;
            return -1;
        }
        const TPacket packet = std::move(Queue.front());
        Queue.pop_front();
        const std::size_t length = std::min(buffer.size(), packet.Bytes.size());
        std::memcpy(buffer.data(), packet.Bytes.data(), length);
        origin = packet.Origin;
        return static_cast<ssize_t>(length);
    }

    bool SendBroadcast(std::span<const std::byte> packet) override {
        Sent.emplace_back(packet.begin(), packet.end());
        if (Respond)
            for (TPacket& answer : Respond(Sent.back()))
                Queue.push_back(std::move(answer));
        return true;
    }

private:
    // Always readable: Receive says when nothing waits, as a non-blocking socket does.
    void Wake() {
        const std::uint64_t one = 1;
        (void)!write(FReadable.Get(), &one, sizeof one);
    }
    TFileDescriptor FReadable{eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
};
