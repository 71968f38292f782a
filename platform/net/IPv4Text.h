#pragma once

#include <arpa/inet.h>

#include <cstdint>
#include <string>

// An IPv4 address in network byte order as dotted decimal text.
inline std::string DottedIPv4(std::uint32_t address) {
    in_addr in{};
    in.s_addr = address;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &in, text, sizeof text); // cannot fail for AF_INET with this buffer
    return text;
}
