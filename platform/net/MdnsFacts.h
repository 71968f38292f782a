#pragma once

#include "platform/net/DeviceFacts.h"

#include <cstddef>
#include <span>
#include <vector>

// What a device tells of itself over DNS-SD (RFC 6763), asked directly as a legacy unicast
// querier: the service types it offers (the type enumeration, 9) and the model in the TXT
// record of its _device-info._tcp instance, which responders send along with the PTR.
namespace MdnsFactsLimits {
constexpr std::size_t MaxServices = 16;
constexpr std::size_t MaxModel = 64;
} // namespace MdnsFactsLimits

// The two questions, one message each.
std::vector<std::vector<std::byte>> BuildMdnsFactsQueries();

// The service types and model in a response; empty facts for anything else.
TDeviceFacts ParseMdnsFacts(std::span<const std::byte> message);
