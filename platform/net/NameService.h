#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// Name lookups; implementations are safe to call from any thread.
class IResolver {
public:
    virtual ~IResolver() = default;
    // The official name of an IPv4 address (network byte order), untrimmed, as the resolver
    // gave it; nullopt when the lookup fails.
    virtual std::optional<std::string> Reverse(std::uint32_t address) = 0;
};

// getnameinfo's shape, host buffer only: a seam for the buffer growth below.
using TNameInfoCall = std::function<int(const sockaddr*, socklen_t, char*, socklen_t)>;

// The longest reverse name taken whole. A DNS name (253 characters, every byte escaped as \DDD
// at worst) fits the first buffer; longer ones come from files, and past this they are refused.
constexpr std::size_t MaxReverseName = 4096;

// The reverse name of an IPv4 address through call (getnameinfo with NI_NAMEREQD): the buffer
// grows while the name does not fit, up to MaxReverseName; nullopt when there is no name or it
// is longer.
std::optional<std::string> ReverseLookup(std::uint32_t address, const TNameInfoCall& call);

// The system resolver (getnameinfo); a run takes it unless its options give another.
std::shared_ptr<IResolver> SystemResolver();
