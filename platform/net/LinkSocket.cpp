/*
 * Ties an IPv4 socket's outgoing traffic to one interface by a chain of socket options; the first
 * that fails ends it with false, leaving the earlier ones set.
 */
#include "platform/net/LinkSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

bool SetSocketInt(int fd, int level, int option, int value) {
    return setsockopt(fd, level, option, &value, sizeof value) == 0;
}

bool PinToLink(int fd, unsigned ifIndex, std::uint32_t ifAddress, int ttl) {
    ip_mreqn outgoing{};
    outgoing.imr_ifindex = static_cast<int>(ifIndex);
    outgoing.imr_address.s_addr = ifAddress;
    // IP_UNICAST_IF takes the index in network byte order, unlike imr_ifindex.
    const std::uint32_t index = htonl(ifIndex);
    return SetSocketInt(fd, IPPROTO_IP, IP_TTL, ttl) &&
           setsockopt(fd, IPPROTO_IP, IP_UNICAST_IF, &index, sizeof index) == 0 &&
           SetSocketInt(fd, IPPROTO_IP, IP_MULTICAST_TTL, ttl) &&
           setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &outgoing, sizeof outgoing) == 0;
}
