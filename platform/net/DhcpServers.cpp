/*
 * Broadcasts one DHCPDISCOVER and collects the offers that answer it until the listening time is
 * over or a stop is requested. Replies are matched by transaction id and kept once for each
 * server. A stop is not an error: the offers gathered so far are returned. A failed link or poll
 * returns the error instead, without them.
 */
#include "platform/net/DhcpServers.h"

#include "platform/net/UdpDatagram.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <random>

namespace {

constexpr std::uint32_t Broadcast = 0xffffffff;

std::uint32_t RandomTransactionId() {
    std::random_device random;
    return static_cast<std::uint32_t>(random());
}

} // namespace

void TakeDhcpOffer(std::vector<TDhcpOffer>& offers, const TDhcpHeard& heard,
                   std::uint32_t transactionId) {
    const TDhcpMessage& message = heard.Message;
    if (message.Op != DhcpProtocol::OpReply || message.Type != TDhcpMessageType::Offer ||
        message.TransactionId != transactionId || !message.YourAddress)
        return;
    // Every offer names its server; where one does not, its packet's sender stands in.
    const std::uint32_t server = message.ServerId.value_or(heard.SourceAddress);
    // The first offer of a server wins; a later one with the same server address is dropped even
    // if it offers a different address.
    if (std::any_of(offers.begin(), offers.end(),
                    [&](const TDhcpOffer& offer) { return offer.ServerId == server; }))
        return;
    offers.push_back({server, heard.From, *message.YourAddress, message.SubnetMask, message.Routers,
                      message.DnsServers, message.LeaseSeconds});
}

TResult<std::vector<TDhcpOffer>> AskDhcpServers(const TDhcpServerQuery& query,
                                                const TWorkerStop& stop) {
    auto link = query.OpenLink(query.IfIndex);
    if (!link)
        return link.Err();
    const std::uint32_t transactionId =
        query.TransactionId ? query.TransactionId() : RandomTransactionId();
    const auto discover = BuildDhcpDiscover(query.Mac, transactionId);
    // The source address is 0 because the question is sent as a client that has no address yet.
    const auto packet = BuildUdpDatagram(0, Broadcast, DhcpProtocol::ClientPort,
                                         DhcpProtocol::ServerPort, discover);
    if (!(*link)->SendBroadcast(packet))
        return SystemError("send DHCPDISCOVER", errno);
    std::vector<TDhcpOffer> offers;
    const auto deadline = query.Now() + query.Listen;
    for (auto now = query.Now(); now < deadline && !stop.Token.stop_requested();
         now = query.Now()) {
        // The cast rounds down, so with 0.4 ms left it gives 0 and poll would return at once,
        // again and again, until the deadline. The added millisecond makes it wait, at the cost of
        // running over by up to that much.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) +
                          std::chrono::milliseconds(1);
        // The wake descriptor turns readable once the stop is requested; -1 is not polled.
        pollfd entries[] = {{(*link)->Fd(), POLLIN, 0}, {stop.Wake, POLLIN, 0}};
        if (poll(entries, 2, static_cast<int>(left.count())) < 0 && errno != EINTR)
            return SystemError("poll", errno);
        // A timeout, an interrupted poll and a wake by the stop all come through here; the loop's
        // condition then decides whether to go on. When a packet and the stop arrive together, the
        // packet is read first.
        if (!entries[0].revents)
            continue;
        const auto received = ReceiveDhcpMessages(**link, [&](const TDhcpHeard& heard) {
            // TakeDhcpOffer returns nothing, so growth of the list shows that the message was a
            // new offer, which is then the last element.
            const std::size_t before = offers.size();
            TakeDhcpOffer(offers, heard, transactionId);
            if (query.Offered && offers.size() > before)
                query.Offered(offers.back());
        });
        if (!received)
            return received.Err();
    }
    return offers;
}
