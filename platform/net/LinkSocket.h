#pragma once

#include <cstdint>

// Settings of the datagram sockets that ask devices on one link for their names.

bool SetSocketInt(int fd, int level, int option, int value);

// Unicast and multicast leave only through the interface ifIndex (multicast from its address
// ifAddress, network byte order), whatever the routes say, with the TTL ttl.
bool PinToLink(int fd, unsigned ifIndex, std::uint32_t ifAddress, int ttl);
