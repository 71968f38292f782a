#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>

// An IPv4 socket address; address in network byte order, port in host byte order.
inline sockaddr_in Ipv4SocketAddress(std::uint32_t address, std::uint16_t port) {
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_addr.s_addr = address;
    socketAddress.sin_port = htons(port);
    return socketAddress;
}
