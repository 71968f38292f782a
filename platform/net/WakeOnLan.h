#pragma once

#include "platform/base/MacAddress.h"
#include "platform/base/Result.h"
#include "platform/net/NetInterfaces.h"

#include <array>
#include <cstddef>
#include <cstdint>

// Wake-on-LAN: a NIC that sleeps with its link up wakes its machine when a frame carries the
// magic packet, six bytes of 0xFF and then its own MAC sixteen times, anywhere in it.
namespace WakeOnLan {
constexpr std::uint16_t EtherType = 0x0842; // the frame of the magic packet alone
constexpr std::uint16_t Port = 9;           // the discard port, the UDP form's usual one
constexpr std::size_t PacketLength = 6 + 16 * 6;
// Sent this many times a second apart: a lost frame leaves the machine asleep.
constexpr int Repeats = 3;
} // namespace WakeOnLan

using TMagicPacket = std::array<std::byte, WakeOnLan::PacketLength>;

TMagicPacket MagicPacket(const TMacAddress& mac);

// The magic packet as a UDP datagram to 255.255.255.255 port 9, out of link alone: an ordinary
// socket, bound to the device (which needs no privilege since Linux 5.7).
TResult<void> SendMagicDatagram(const TNetInterface& link, const TMacAddress& mac);
