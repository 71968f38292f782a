#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct TForwardAnswer {
    std::uint32_t Address = 0; // first IPv4 address, network byte order
    std::string OfficialName;
};

// Name lookups; implementations are safe to call from any thread.
class IResolver {
public:
    virtual ~IResolver() = default;
    // The official name of an IPv4 address (network byte order), untrimmed, as the resolver
    // gave it; nullopt when the lookup fails.
    virtual std::optional<std::string> Reverse(std::uint32_t address) = 0;
    virtual std::optional<TForwardAnswer> Forward(const std::string& name) = 0;
};

// The system resolver (getnameinfo/getaddrinfo) unless a test installed another.
IResolver& Resolver();
// Replaces the resolver for the rest of the process; nullptr restores the system one. The
// replaced one is kept alive, since a worker may still be inside it.
void SetResolver(std::unique_ptr<IResolver> resolver);
