#pragma once

#include "platform/net/SsdpMessage.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

// When the UPnP name pass sends and fetches what, apart from its sockets. Addresses are IPv4
// in network byte order.
namespace UpnpPace {
using namespace std::chrono_literals;
// The searches sent to devices directly go out at most SearchBatch per SearchSlice: a link of
// a thousand devices is asked within a quarter of a second, and the answers of one batch fit
// in the smallest receive buffer a kernel gives.
inline constexpr std::size_t SearchBatch = 32;
inline constexpr auto SearchSlice = 8ms;
// At most this many descriptions are fetched at once (each holds a connection); the devices
// that answer meanwhile wait their turn.
inline constexpr std::size_t MaxFetches = 256;
} // namespace UpnpPace

// The searches sent to each address directly, paced: a first round to every address, and from
// Again on a second to those that have not answered; an address that answered meanwhile is
// passed over.
class TUpnpSearches {
public:
    using TClock = std::chrono::steady_clock;
    using TAnswered = std::function<bool(std::uint32_t)>;

    TUpnpSearches(const std::vector<std::uint32_t>& addresses, TClock::time_point start);

    // The addresses to search now; none before NextAt.
    std::vector<std::uint32_t> Due(TClock::time_point now, const TAnswered& answered);
    // The second round: every address searched once that has not answered, after those of
    // the first round still waiting.
    void Again(const TAnswered& answered);
    // When the next batch may go; nullopt when none is waiting.
    std::optional<TClock::time_point> NextAt() const;

private:
    std::deque<std::uint32_t> FWaiting;
    std::vector<std::uint32_t> FSearched; // in the first round
    bool FAgain = false;
    TClock::time_point FNext;
};

// The descriptions to fetch, each once, in the order their devices answered: at most
// MaxFetches under way; the cap counts fetches, not devices, so a device over it waits.
class TUpnpFetchQueue {
public:
    explicit TUpnpFetchQueue(std::size_t most = UpnpPace::MaxFetches) : FMost(most) {}

    void Add(THttpTarget target) { FWaiting.push_back(std::move(target)); }
    // The next fetch to start, counted as under way until Ended; nullopt when the cap is
    // reached or none waits.
    std::optional<THttpTarget> Next();
    // A fetch from Next is over, or could not start.
    void Ended();
    std::size_t UnderWay() const { return FUnderWay; }
    std::size_t Waiting() const { return FWaiting.size(); }

private:
    std::size_t FMost;
    std::size_t FUnderWay = 0;
    std::deque<THttpTarget> FWaiting;
};
