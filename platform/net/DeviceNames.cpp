/*
 * Asks the devices of one link for their names and reports the answers until a fixed window closes
 * or a stop is requested. A plan made from the request decides who is asked; mDNS and NetBIOS
 * questions go out at the start and once more later, while UPnP runs on a thread beside them.
 * Datagrams pass through the answer state, which checks the sender, drops repeated names and may
 * hold a machine-like name back. That same state tells the second round whom to skip. Names still
 * held are handed over last, if the window ends without a stop.
 */
#include "platform/net/DeviceNames.h"

#include "platform/base/FileDescriptor.h"
#include "platform/net/LinkSocket.h"
#include "platform/net/MdnsFacts.h"
#include "platform/net/MdnsMessage.h"
#include "platform/net/NetbiosMessage.h"
#include "platform/net/SocketAddress.h"
#include "platform/net/UpnpNames.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>

TDeviceAnswers::TDeviceAnswers(const TDeviceQueryPlan& plan)
    : FMulticast(plan.Multicast.begin(), plan.Multicast.end()),
      FUnicast(plan.Unicast.begin(), plan.Unicast.end()) {
    std::random_device random;
    // Consecutive ids from a random start keep the devices apart, wrapping at 16 bits: a start of
    // 65534 gives 65534, 65535, 0, 1.
    auto id = static_cast<std::uint16_t>(random());
    for (const std::uint32_t address : plan.Unicast)
        FNetbiosIds[address] = id++;
}

std::uint16_t TDeviceAnswers::NetbiosId(std::uint32_t address) const {
    const auto it = FNetbiosIds.find(address);
    // 0 stands for an address that was not planned; as 0 can also be a real id, Take looks the
    // address up itself rather than compare with this.
    return it == FNetbiosIds.end() ? 0 : it->second;
}

// Both branches fill name only after the sender passes their checks; the shared step at the end
// then lets a name out once per source and address.
std::optional<TDeviceName> TDeviceAnswers::Take(TDeviceSocket socket, std::uint32_t from,
                                                std::uint16_t fromPort,
                                                std::span<const std::byte> bytes) {
    std::optional<TDeviceName> name;
    if (socket == TDeviceSocket::Mdns) {
        // Only a device's word about its own address counts.
        if (fromPort != MdnsProtocol::Port || !FMulticast.count(from))
            return std::nullopt;
        // FInstances sees the datagram first, since it may concern a device already held; only for
        // an address not held is it read as a reverse answer.
        auto answer = FInstances.Take(from, bytes);
        if (!answer && !FInstances.Holds(from)) {
            answer = ParseMdnsReverseAnswer(bytes, from);
            // A device that can be asked directly is asked for its services instead.
            if (answer && IsMachineLikeName(*answer) && FUnicast.count(from)) {
                // Nothing is reported yet, but Named now counts the address as answered, so the
                // second round does not repeat its reverse query. The name itself can still come
                // out through Leftovers.
                FInstances.Hold(from, *answer);
                return std::nullopt;
            }
        }
        if (answer)
            name = TDeviceName{from, TDeviceNameSource::Mdns, std::move(*answer)};
    } else {
        const auto status = ParseNodeStatusResponse(bytes);
        const auto id = FNetbiosIds.find(from);
        // The id must be the one given to this very address, so a reply that carries another
        // device's id names nobody.
        if (fromPort == NetbiosProtocol::Port && status && id != FNetbiosIds.end() &&
            status->Id == id->second)
            name = TDeviceName{from,
                               TDeviceNameSource::Netbios,
                               status->Name,
                               {.NetbiosWorkstation = true, .NetbiosServer = status->Server}};
    }
    // The source is part of the key: one device may be named once by mDNS and once by NetBIOS.
    if (name && !FNamed.insert({name->Source, from}).second)
        return std::nullopt; // said before
    return name;
}

bool TDeviceAnswers::Named(TDeviceNameSource source, std::uint32_t address) const {
    return FNamed.count({source, address}) > 0 ||
           (source == TDeviceNameSource::Mdns && FInstances.Holds(address));
}

std::optional<TDeviceName> TDeviceAnswers::TakeFacts(std::uint32_t from, std::uint16_t fromPort,
                                                     std::span<const std::byte> bytes) {
    if (fromPort != MdnsProtocol::Port || !FUnicast.count(from))
        return std::nullopt;
    TDeviceFacts facts = ParseMdnsFacts(bytes);
    // An answer without facts leaves the address unmarked, so the second round asks it again.
    if (facts.Empty())
        return std::nullopt;
    FHeardFacts.insert(from);
    // The name stays empty, as this carries facts alone. Unlike names, facts are not held to one
    // report: a device answering in three datagrams can yield three.
    return TDeviceName{from, TDeviceNameSource::Mdns, {}, std::move(facts)};
}

namespace {

using Clock = std::chrono::steady_clock;

// A datagram socket bound to address:port that sends multicast on the one interface only,
// with the TTL of 255 that link-local protocols expect.
TFileDescriptor OpenSocket(const TDeviceQueryPlan& plan, std::uint32_t address, std::uint16_t port,
                           bool shared) {
    // Non-blocking, so that a read after poll cannot hang the loop if the datagram is gone by
    // then.
    TFileDescriptor fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.Valid())
        return fd;
    bool ok = PinToLink(fd.Get(), plan.IfIndex, plan.IfAddress, 255);
    if (ok && shared) {
        // The port is shared with a responder on this machine, if there is one; only the
        // group on the scanned interface is heard.
        ip_mreqn group{};
        group.imr_ifindex = static_cast<int>(plan.IfIndex);
        group.imr_address.s_addr = plan.IfAddress;
        group.imr_multiaddr.s_addr = htonl(MdnsProtocol::Group);
        // All of this comes before bind: the port can be shared only if the reuse options are
        // already set. IP_MULTICAST_ALL at 0 keeps out groups that other sockets on this machine
        // joined.
        ok = SetSocketInt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, 1) &&
             SetSocketInt(fd.Get(), SOL_SOCKET, SO_REUSEPORT, 1) &&
             SetSocketInt(fd.Get(), IPPROTO_IP, IP_MULTICAST_ALL, 0) &&
             setsockopt(fd.Get(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof group) == 0;
    }
    const sockaddr_in local = Ipv4SocketAddress(address, port);
    // Any failed step gives back an invalid descriptor, which Query drops from its list.
    if (!ok || bind(fd.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        fd.Reset();
    return fd;
}

struct TQuerySocket {
    TFileDescriptor Fd;
    TDeviceSocket Kind;
    bool FromMdnsPort = false; // asks for unicast answers, since it is a full mDNS querier
};

void SendTo(const TQuerySocket& socket, std::uint32_t address, std::uint16_t port,
            const std::vector<std::byte>& bytes) {
    const sockaddr_in to = Ipv4SocketAddress(address, port);
    // A failed send (no multicast route, a full buffer) loses one question, nothing more.
    (void)sendto(socket.Fd.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL,
                 reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

class TSocketDeviceNameService : public IDeviceNameService {
public:
    void Query(const TDeviceNameRequest& request,
               const std::function<void(const TDeviceName&)>& found,
               const std::atomic<bool>& stop) override {
        const auto interfaces = TNetInterfaces::Snapshot();
        if (!interfaces)
            return;
        const auto plan = PlanDeviceQuery(*interfaces, request);
        if (!plan)
            return;
        // UPnP has sockets and steps of its own; it runs beside, over the same window.
        std::mutex foundLock;
        const auto foundOne = [&](const TDeviceName& name) {
            // found is called from this thread and from the UPnP one; the lock keeps the calls
            // from overlapping.
            std::lock_guard guard(foundLock);
            found(name);
        };
        const auto start = Clock::now();
        // Declared after plan, start and foundOne, which its thread uses by reference: it is
        // destroyed, and so joined, before them. Query therefore returns only after the UPnP steps
        // have ended.
        std::jthread upnp;
        try {
            upnp = std::jthread(
                [&] { QueryUpnpNames(*plan, start + DeviceNameTimings::Window, foundOne, stop); });
        } catch (const std::system_error&) {
            // No thread to spare: the other sources still answer.
        }

        TDeviceAnswers answers(*plan);
        std::vector<TQuerySocket> sockets;
        // Port 0 lets the kernel pick a free port, which is what makes this one the legacy
        // querier.
        sockets.push_back({OpenSocket(*plan, plan->IfAddress, 0, false), TDeviceSocket::Mdns});
        // Bound to any address, because a socket bound to the interface's own would not receive
        // what is sent to the group.
        sockets.push_back(
            {OpenSocket(*plan, INADDR_ANY, MdnsProtocol::Port, true), TDeviceSocket::Mdns, true});
        sockets.push_back({OpenSocket(*plan, plan->IfAddress, 0, false), TDeviceSocket::Netbios});
        // Whatever opened is used: if the shared mDNS port is refused, the other two sockets still
        // ask.
        std::erase_if(sockets, [](const TQuerySocket& s) { return !s.Fd.Valid(); });

        Ask(sockets, *plan, answers);
        bool resent = false;
        std::vector<pollfd> fds;
        // fds[i] and sockets[i] are paired by index, so sockets must not change from here on.
        for (const auto& s : sockets)
            fds.push_back({s.Fd.Get(), POLLIN, 0});
        std::vector<std::byte> buffer(9000); // the largest mDNS message
        while (!stop.load(std::memory_order_relaxed)) {
            const auto now = Clock::now();
            if (now >= start + DeviceNameTimings::Window)
                break;
            if (!resent && now >= start + DeviceNameTimings::Resend) {
                Ask(sockets, *plan, answers);
                resent = true;
            }
            // Short slices, so that a stop request is seen soon.
            if (poll(fds.data(), fds.size(), 50) <= 0)
                continue;
            // One datagram is read per ready socket; what is left keeps it readable, so the next
            // poll returns at once.
            for (std::size_t i = 0; i < fds.size(); ++i) {
                if (!(fds[i].revents & POLLIN))
                    continue;
                sockaddr_in from{};
                socklen_t length = sizeof from;
                const ssize_t size = recvfrom(fds[i].fd, buffer.data(), buffer.size(), 0,
                                              reinterpret_cast<sockaddr*>(&from), &length);
                if (size <= 0 || from.sin_family != AF_INET)
                    continue;
                const auto bytes = std::span(buffer).first(static_cast<std::size_t>(size));
                const std::uint16_t port = ntohs(from.sin_port);
                // The same datagram is read for facts and then for a name, since one mDNS answer
                // may hold both.
                if (sockets[i].Kind == TDeviceSocket::Mdns)
                    if (const auto facts = answers.TakeFacts(from.sin_addr.s_addr, port, bytes))
                        foundOne(*facts);
                if (const auto name =
                        answers.Take(sockets[i].Kind, from.sin_addr.s_addr, port, bytes))
                    foundOne(*name);
            }
            // Asked as a legacy unicast querier (from an ephemeral port), a device answers
            // that port directly.
            const auto legacy = std::find_if(sockets.begin(), sockets.end(), [](const auto& s) {
                return s.Kind == TDeviceSocket::Mdns && !s.FromMdnsPort;
            });
            // The datagrams just read may have called for further questions; sent now, they leave
            // the device the rest of the window to answer.
            for (const auto& [address, question] : answers.Instances().Questions())
                if (legacy != sockets.end())
                    SendTo(*legacy, address, MdnsProtocol::Port, question);
        }
        // A name still held is reported at the end of the window; after a stop it is dropped. The
        // lock in foundOne matters here too, as UPnP may still be running.
        if (!stop.load(std::memory_order_relaxed))
            for (auto& [address, hostName] : answers.Instances().Leftovers())
                foundOne(TDeviceName{address, TDeviceNameSource::Mdns, std::move(hostName)});
    }

private:
    // Every question not answered yet: mDNS to the group about each address and to each
    // address that answered ARP, and to those what they offer; NetBIOS to those.
    static void Ask(const std::vector<TQuerySocket>& sockets, const TDeviceQueryPlan& plan,
                    const TDeviceAnswers& answers) {
        // Group is in host order, while the planned addresses are in network order already: they
        // are compared with sin_addr as received.
        const std::uint32_t group = htonl(MdnsProtocol::Group);
        for (const auto& socket : sockets) {
            if (socket.Kind == TDeviceSocket::Netbios) {
                // The id is looked up, not made anew, so a late reply to the first round still
                // matches after the second.
                for (const std::uint32_t address : plan.Unicast)
                    if (!answers.Named(TDeviceNameSource::Netbios, address))
                        SendTo(socket, address, NetbiosProtocol::Port,
                               BuildNodeStatusRequest(answers.NetbiosId(address)));
                continue;
            }
            // The devices' word about themselves, asked as a legacy querier.
            if (!socket.FromMdnsPort)
                for (const std::uint32_t address : plan.Unicast)
                    if (!answers.HeardFacts(address))
                        for (const auto& query : BuildMdnsFactsQueries())
                            SendTo(socket, address, MdnsProtocol::Port, query);
            // With both mDNS sockets open, an unanswered address that is in both lists gets four
            // reverse queries a round: two to the group and two to itself.
            for (const std::uint32_t address : plan.Multicast) {
                if (answers.Named(TDeviceNameSource::Mdns, address))
                    continue;
                const auto query = BuildMdnsReverseQuery(address, 0, socket.FromMdnsPort);
                SendTo(socket, group, MdnsProtocol::Port, query);
                if (std::find(plan.Unicast.begin(), plan.Unicast.end(), address) !=
                    plan.Unicast.end())
                    SendTo(socket, address, MdnsProtocol::Port, query);
            }
        }
    }
};

} // namespace

std::shared_ptr<IDeviceNameService> SystemDeviceNameService() {
    // One instance serves all callers. It has no fields, and Query keeps its sockets and answers
    // in locals, so calls running at once do not share them.
    static const auto system = std::make_shared<TSocketDeviceNameService>();
    return system;
}
