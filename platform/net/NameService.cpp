/*
 * Turns an IPv4 address into a name through getnameinfo, with the call passed in as a function so
 * that the buffer handling stands apart from the system resolver.
 */
#include "platform/net/NameService.h"

#include "platform/net/SocketAddress.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

class TSystemResolver : public IResolver {
public:
    std::optional<std::string> Reverse(std::uint32_t address) override {
        return ReverseLookup(
            address, [](const sockaddr* sa, socklen_t length, char* host, socklen_t size) {
                // NI_NAMEREQD makes a missing name an error; without it the address would come
                // back as digits.
                return getnameinfo(sa, length, host, size, nullptr, 0, NI_NAMEREQD);
            });
    }
};

} // namespace

std::optional<std::string> ReverseLookup(std::uint32_t address, const TNameInfoCall& call) {
    const sockaddr_in sa = Ipv4SocketAddress(address, 0);
    for (std::size_t size = NI_MAXHOST;; size *= 2) {
        // With NI_MAXHOST at 1025 the sizes are 1025, 2050, then 4100 cut to 4097: the longest
        // name and its terminator.
        size = std::min(size, MaxReverseName + 1);
        std::vector<char> host(size, '\0');
        const int rc = call(reinterpret_cast<const sockaddr*>(&sa), sizeof sa, host.data(),
                            static_cast<socklen_t>(size));
        if (rc == 0)
            return std::string(host.data(), strnlen(host.data(), size));
        // Only an overflow is worth another try, and the largest buffer ends the loop.
        if (rc != EAI_OVERFLOW || size > MaxReverseName)
            return std::nullopt;
    }
}

std::shared_ptr<IResolver> SystemResolver() {
    static const auto system = std::make_shared<TSystemResolver>();
    return system;
}
