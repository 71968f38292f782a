/*
 * Builds rtnetlink messages byte by byte and replays them through an INeighbourSocket that a test
 * controls. Neighbour, Link and Error fill a body with Put and PutAttribute, and Message puts the
 * netlink header before it. The test pushes the finished datagrams, or errno values, into TSocket,
 * and Receive hands them out one per call, blocking while there are none. Send goes the other way:
 * it records the query and calls OnQuery, which may push the answer.
 */
#pragma once

#include "platform/net/NeighbourMonitor.h"

#include <linux/if_link.h>
#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// Netlink messages as the kernel sends them, and a socket that replays them.
namespace replay {

using TBytes = std::vector<std::byte>;

// Pads the whole buffer, not just the new piece, with zeros to a multiple of four, as netlink
// aligns its parts: 10 bytes grow to 12. What is appended next thus starts aligned.
inline void Put(TBytes& out, const void* data, std::size_t size) {
    const auto* begin = static_cast<const std::byte*>(data);
    out.insert(out.end(), begin, begin + size);
    out.resize((out.size() + 3) & ~std::size_t(3));
}

inline void PutAttribute(TBytes& out, unsigned short type, const void* data, std::size_t size,
                         int lengthError = 0) {
    // The stated length counts header and payload but not the padding: a six-byte MAC gives 10 and
    // takes 12 bytes. lengthError changes this number alone, so the bytes stay whole while their
    // length is wrong.
    const rtattr attribute{static_cast<unsigned short>(sizeof(rtattr) + size + lengthError), type};
    Put(out, &attribute, sizeof attribute);
    Put(out, data, size);
}

// One netlink message around body; lengthError misstates its length.
inline TBytes Message(unsigned short type, std::uint32_t seq, const TBytes& body,
                      int lengthError = 0) {
    nlmsghdr header{};
    header.nlmsg_len = static_cast<std::uint32_t>(sizeof header + body.size() + lengthError);
    header.nlmsg_type = type;
    header.nlmsg_seq = seq;
    TBytes out;
    Put(out, &header, sizeof header);
    // No Put is needed here, since a body built with Put is padded already.
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Two zero bytes follow the six of the address, so that MacLength may be 7 or 8. It must not
// exceed 8, the size of the array copied in Neighbour.
inline const std::byte EntryMac[8] = {std::byte(0x02), std::byte(0x4c), std::byte(0x56),
                                      std::byte(0x00), std::byte(0x00), std::byte(0x05)};

// One neighbour entry as RTM_NEWNEIGH or RTM_DELNEIGH carries it.
struct TEntry {
    unsigned short Type = RTM_NEWNEIGH;
    std::uint32_t Seq = 0;
    int Family = AF_INET;
    int IfIndex = 7;
    std::uint16_t State = NUD_REACHABLE;
    // Copied out as it lies in memory, so it has to be in network byte order. Unset leaves NDA_DST
    // out.
    std::optional<std::uint32_t> Address;
    std::size_t MacLength = 6; // 0: no NDA_LLADDR
    std::optional<std::uint32_t> ConfirmedTicks;
    // Added to the length of NDA_DST, so it has no effect without an Address; LengthError below
    // goes to the message header instead.
    int DstLengthError = 0;
    int LengthError = 0;
    std::uint8_t MacLast = 0x05; // the last byte of NDA_LLADDR
};

inline TBytes Neighbour(const TEntry& entry) {
    ndmsg header{};
    header.ndm_family = static_cast<unsigned char>(entry.Family);
    header.ndm_ifindex = entry.IfIndex;
    header.ndm_state = entry.State;
    TBytes body;
    Put(body, &header, sizeof header);
    if (entry.MacLength) {
        std::byte mac[sizeof EntryMac];
        std::memcpy(mac, EntryMac, sizeof mac);
        // Byte 5 is sent only when MacLength is at least 6.
        mac[5] = std::byte(entry.MacLast);
        PutAttribute(body, NDA_LLADDR, mac, entry.MacLength);
    }
    if (entry.Address)
        PutAttribute(body, NDA_DST, &*entry.Address, sizeof *entry.Address, entry.DstLengthError);
    if (entry.ConfirmedTicks) {
        nda_cacheinfo info{};
        info.ndm_confirmed = *entry.ConfirmedTicks;
        PutAttribute(body, NDA_CACHEINFO, &info, sizeof info);
    }
    return Message(entry.Type, entry.Seq, body, entry.LengthError);
}

// One interface as RTM_NEWLINK or RTM_DELLINK carries it; name empty: no IFLA_IFNAME.
struct TLink {
    unsigned short Type = RTM_NEWLINK;
    int IfIndex = 7;
    unsigned Flags = IFF_UP | IFF_RUNNING;
    std::string Name = "eth0";
    int LengthError = 0;
    std::optional<std::uint8_t> OperState;       // IFLA_OPERSTATE, when set
    std::optional<std::uint32_t> CarrierChanges; // IFLA_CARRIER_CHANGES, when set
};

inline TBytes Link(const TLink& link) {
    ifinfomsg header{};
    header.ifi_family = AF_UNSPEC;
    header.ifi_index = link.IfIndex;
    header.ifi_flags = link.Flags;
    TBytes body;
    Put(body, &header, sizeof header);
    // The terminating zero is part of the attribute: "eth0" is sent as five bytes.
    if (!link.Name.empty())
        PutAttribute(body, IFLA_IFNAME, link.Name.c_str(), link.Name.size() + 1);
    if (link.OperState)
        PutAttribute(body, IFLA_OPERSTATE, &*link.OperState, sizeof *link.OperState);
    if (link.CarrierChanges)
        PutAttribute(body, IFLA_CARRIER_CHANGES, &*link.CarrierChanges,
                     sizeof *link.CarrierChanges);
    return Message(link.Type, 0, body, link.LengthError);
}

// The error answer to the request with this seq.
inline TBytes Error(int error, std::uint32_t seq) {
    // Takes a positive errno and stores it negated, as the kernel does. The request's seq stands
    // only in the header echoed inside the body; the outer header carries 0.
    nlmsgerr body{};
    body.error = -error;
    body.msg.nlmsg_seq = seq;
    TBytes out;
    Put(out, &body, sizeof body);
    return Message(NLMSG_ERROR, 0, out);
}

// Puts several messages into one datagram. Messages from the builders above are multiples of four
// bytes long, so the second header starts aligned.
inline TBytes Concat(TBytes a, const TBytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What a query sent to the replay socket asked for.
struct TQuery {
    std::uint32_t Seq = 0;
    unsigned IfIndex = 0;
    std::uint32_t Address = 0;
};

// Stands in for the rtnetlink socket: hands out the datagrams and errors pushed to it, in
// order, and lets the test answer each query as the kernel would.
class TSocket : public INeighbourSocket {
public:
    std::function<void(const TQuery&)> OnQuery; // set before the socket is used

    // An empty datagram would make Receive return 0, the same value as after Stop.
    void Push(TBytes datagram) { Add(std::move(datagram)); }
    void PushError(int error) { Add(error); }

    // Returns a copy made under the lock, so a test can look at it while another thread sends.
    std::vector<TQuery> Queries() {
        std::lock_guard guard(FLock);
        return FQueries;
    }

    bool Send(std::span<const std::byte> message) override {
        TQuery query;
        nlmsghdr header{};
        ndmsg entry{};
        // Copied rather than cast, because the span promises no alignment. The message must hold
        // at least both headers, 16 + 12 = 28 bytes.
        std::memcpy(&header, message.data(), sizeof header);
        std::memcpy(&entry, message.data() + NLMSG_HDRLEN, sizeof entry);
        // 16 + 12 + 4 = 32: the address is taken to be the payload of the first attribute. A
        // message shorter than 36 bytes leaves Address 0.
        const std::size_t address = NLMSG_HDRLEN + NLMSG_ALIGN(sizeof entry) + sizeof(rtattr);
        if (message.size() >= address + sizeof query.Address) // a dump names no address
            std::memcpy(&query.Address, message.data() + address, sizeof query.Address);
        query.Seq = header.nlmsg_seq;
        query.IfIndex = static_cast<unsigned>(entry.ndm_ifindex);
        {
            std::lock_guard guard(FLock);
            FQueries.push_back(query);
        }
        // Called with the lock released, since an answer pushed from here takes FLock again in Add
        // and would deadlock. The query is already in the list by then.
        if (OnQuery)
            OnQuery(query);
        return true;
    }

    std::ptrdiff_t Receive(std::span<std::byte> buffer) override {
        std::unique_lock lock(FLock);
        FChanged.wait(lock, [&] { return FStopped || !FQueue.empty(); });
        // Stop wins over queued items, which then stay undelivered.
        if (FStopped)
            return 0;
        auto item = std::move(FQueue.front());
        FQueue.pop_front();
        if (const int* error = std::get_if<int>(&item))
            return -*error;
        const auto& bytes = std::get<TBytes>(item);
        // A datagram longer than the buffer is cut and its rest is lost, because the item has
        // already left the queue.
        std::memcpy(buffer.data(), bytes.data(), std::min(bytes.size(), buffer.size()));
        return static_cast<std::ptrdiff_t>(std::min(bytes.size(), buffer.size()));
    }

    void Stop() override {
        // The flag is set under the lock, so a Receive about to wait cannot miss it. It is not
        // reset: later calls return 0 at once.
        std::lock_guard guard(FLock);
        FStopped = true;
        FChanged.notify_all();
    }

private:
    void Add(std::variant<TBytes, int> item) {
        std::lock_guard guard(FLock);
        FQueue.push_back(std::move(item));
        FChanged.notify_all();
    }

    // Guards the queue, the queries and the stop flag, but not OnQuery.
    std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<std::variant<TBytes, int>> FQueue;
    std::vector<TQuery> FQueries;
    bool FStopped = false;
};

} // namespace replay
