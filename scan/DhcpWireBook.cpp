/*
 * Turns DHCP messages overheard on a link into a state for each address and a name for each
 * client. Hear locks once for a batch and passes the messages in order to HearOne, which records
 * leases and offers and removes entries on a release or a refusal. The readers take the same lock
 * and join the two maps by MAC. HearOne and Lease expect the lock to be held already; std::mutex
 * must not be locked again by its owner.
 */
#include "scan/DhcpWireBook.h"

#include <arpa/inet.h>

#include <ctime>

namespace {
constexpr const char* WireSource = "wire";
} // namespace

void TDhcpWireBook::Hear(std::span<const TDhcpHeard> heard, TDhcpTime now) {
    const std::lock_guard lock(FLock);
    for (const TDhcpHeard& one : heard)
        HearOne(one, now);
}

void TDhcpWireBook::HearOne(const TDhcpHeard& heard, TDhcpTime now) {
    const TDhcpMessage& message = heard.Message;
    // Leases and names are both tied to the client's MAC, so a message that fails this check is
    // dropped whole.
    if (!IsDeviceMac(message.ClientMac))
        return;
    // What a client sent ends inside this block; the switch below sees only the other direction.
    if (message.Op == DhcpProtocol::OpRequest) {
        if (!message.HostName.empty())
            FNames[message.ClientMac] = message.HostName;
        // A REQUEST asks for the address it names (selecting, rebooting) or renews the one
        // it has; a DISCOVER's requested address is only a wish, an INFORM's no lease.
        if (message.Type == TDhcpMessageType::Request) {
            // No end is known from a request alone, and the entry stays unacknowledged, so a later
            // NAK can remove it.
            if (const auto address =
                    message.RequestedAddress ? message.RequestedAddress : message.ClientAddress)
                Lease(*address, message.ClientMac, std::nullopt, false);
        } else if (message.Type == TDhcpMessageType::Release && message.ClientAddress) {
            // Only the recorded holder can release an address; a pool entry has no MAC and stays.
            const auto entry = FAddresses.find(*message.ClientAddress);
            if (entry != FAddresses.end() && entry->second.State.Mac == message.ClientMac)
                FAddresses.erase(entry);
        }
        return;
    }
    switch (message.Type) {
    case TDhcpMessageType::Ack:
        if (message.YourAddress) {
            std::optional<TDhcpTime> expires;
            // The all-ones lease time is DHCP's infinity and gives no end. A lease of 3600 seconds
            // heard at 1000 ends at 4600.
            if (message.LeaseSeconds && *message.LeaseSeconds != 0xffffffffu)
                expires = now + *message.LeaseSeconds;
            Lease(*message.YourAddress, message.ClientMac, expires, true);
        }
        break;
    case TDhcpMessageType::Offer:
        // An offered address is free in the server's pool: no lease yet. The offer tells of
        // that one address of the pool only.
        if (message.YourAddress && !FAddresses.contains(*message.YourAddress)) {
            // Reached only for an address without an entry, so an offer can't turn a known lease
            // back into a pool address.
            TDhcpAddressState& state = FAddresses[*message.YourAddress].State;
            state.State = TDhcpState::Pool;
            state.Source = WireSource;
            // The range is in host byte order, unlike the map's key.
            state.Pool = {ntohl(*message.YourAddress), ntohl(*message.YourAddress)};
        }
        break;
    case TDhcpMessageType::Nak:
        // The server refused what this client asked for: its unacknowledged asks are no leases.
        std::erase_if(FAddresses, [&](const auto& entry) {
            // Acknowledged leases of the same client survive, and so do pool entries, which have
            // no MAC.
            return !entry.second.Acknowledged && entry.second.State.Mac == message.ClientMac;
        });
        break;
    default:
        break;
    }
}

void TDhcpWireBook::Lease(std::uint32_t address, const TMacAddress& mac,
                          std::optional<TDhcpTime> expires, bool acknowledged) {
    TEntry& entry = FAddresses[address];
    // A new, pooled or differently held address starts afresh, so the former holder's end and
    // acknowledgement don't pass to the new one.
    if (entry.State.State != TDhcpState::Leased || entry.State.Mac != mac) {
        entry = {};
        entry.State.State = TDhcpState::Leased;
        entry.State.Source = WireSource;
        entry.State.Mac = mac;
    }
    // Once acknowledged, a lease stays so: the client's later renewal request passes false here.
    entry.Acknowledged = entry.Acknowledged || acknowledged;
    // A request brings no end, so the one from an earlier ACK is kept.
    if (expires)
        entry.State.Expires = expires;
}

TDhcpAddressState TDhcpWireBook::StateOf(std::uint32_t address) const {
    const std::lock_guard lock(FLock);
    const auto entry = FAddresses.find(address);
    if (entry == FAddresses.end())
        return {};
    // A copy, which the caller can use after the lock is gone. The name is filled in at reading
    // time, so one heard after the lease still counts.
    TDhcpAddressState state = entry->second.State;
    if (state.Mac)
        if (const auto name = FNames.find(*state.Mac); name != FNames.end())
            state.Name = name->second;
    return state;
}

std::string TDhcpWireBook::NameOf(std::uint32_t address,
                                  const std::optional<TMacAddress>& mac) const {
    const std::lock_guard lock(FLock);
    // The device that answered for the address names it; without its MAC, the lease's holder.
    std::optional<TMacAddress> holder = mac;
    // A MAC given by the caller wins even where the lease names another holder.
    if (const auto entry = FAddresses.find(address); !holder && entry != FAddresses.end())
        holder = entry->second.State.Mac;
    if (!holder)
        return {};
    const auto name = FNames.find(*holder);
    return name == FNames.end() ? std::string() : name->second;
}

TResult<std::unique_ptr<TDhcpListener>> ListenToDhcp(const TNamedDhcpLinkOpener& open,
                                                     const std::string& interface,
                                                     std::shared_ptr<TDhcpWireBook> book) {
    // A null listener is a success here, not an error, so callers have to tell the two apart.
    if (!open)
        return std::unique_ptr<TDhcpListener>();
    auto start = open(interface);
    if (!start)
        return start.Err();
    // The callback holds its own share of the book, which therefore lives as long as the callback
    // does.
    return TDhcpListener::Start(std::move(*start),
                                [book = std::move(book)](std::vector<TDhcpHeard> heard) {
                                    // One clock reading serves the whole batch.
                                    book->Hear(heard, std::time(nullptr));
                                });
}
