#include "platform/net/WakeOnLan.h"

#include "platform/base/FileDescriptor.h"
#include "platform/net/LinkSocket.h"
#include "platform/net/SocketAddress.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

TMagicPacket MagicPacket(const TMacAddress& mac) {
    TMagicPacket packet;
    std::fill_n(packet.begin(), 6, std::byte{0xFF});
    for (std::size_t copy = 0; copy < 16; ++copy)
        for (std::size_t i = 0; i < mac.size(); ++i)
            packet[6 + copy * mac.size() + i] = std::byte{mac[i]};
    return packet;
}

TResult<void> SendMagicDatagram(const TNetInterface& link, const TMacAddress& mac) {
    const TFileDescriptor fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!fd.Valid())
        return SystemError("UDP socket", errno);
    if (!SetSocketInt(fd.Get(), SOL_SOCKET, SO_BROADCAST, 1))
        return SystemError("broadcast", errno);
    if (setsockopt(fd.Get(), SOL_SOCKET, SO_BINDTODEVICE, link.Name.c_str(),
                   static_cast<socklen_t>(link.Name.size())) != 0)
        return SystemError("bind to " + link.Name, errno);
    const TMagicPacket packet = MagicPacket(mac);
    const sockaddr_in to = Ipv4SocketAddress(INADDR_BROADCAST, WakeOnLan::Port);
    if (sendto(fd.Get(), packet.data(), packet.size(), MSG_NOSIGNAL,
               reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0)
        return SystemError("send to 255.255.255.255", errno);
    return {};
}
