#pragma once

#include <arpa/inet.h>

#include <cstdint>

// A dotted IPv4 address of a test, in network byte order as the network layer takes it.
inline std::uint32_t Ip(const char* text) {
    return inet_addr(text);
}
