#include "platform/net/NameService.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

class TSystemResolver : public IResolver {
public:
    std::optional<std::string> Reverse(std::uint32_t address) override {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = address;
        char host[NI_MAXHOST] = {};
        if (getnameinfo(reinterpret_cast<const sockaddr*>(&sa), sizeof sa, host, sizeof host,
                        nullptr, 0, NI_NAMEREQD) != 0)
            return std::nullopt;
        return std::string(host);
    }

    std::optional<TForwardAnswer> Forward(const std::string& name) override {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_flags = AI_CANONNAME;
        addrinfo* list = nullptr;
        if (getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0 || !list)
            return std::nullopt;
        std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(list, freeaddrinfo);
        TForwardAnswer answer;
        answer.Address = reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_addr.s_addr;
        answer.OfficialName = list->ai_canonname ? list->ai_canonname : name;
        return answer;
    }
};

std::atomic<IResolver*> Current{nullptr};

IResolver& System() {
    static auto* system = new TSystemResolver;
    return *system;
}

} // namespace

IResolver& Resolver() {
    IResolver* current = Current.load(std::memory_order_acquire);
    return current ? *current : System();
}

void SetResolver(std::unique_ptr<IResolver> resolver) {
    static std::mutex lock;
    static auto* retired = new std::vector<std::unique_ptr<IResolver>>;
    std::lock_guard guard(lock);
    Current.store(resolver.get(), std::memory_order_release);
    if (resolver)
        retired->push_back(std::move(resolver));
}
