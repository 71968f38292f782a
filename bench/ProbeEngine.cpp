// Runs the probe engine once over one interface and prints the addresses that answered, the
// requests sent and the time taken: for measuring the schedule inside a lab.
//
//   probe-engine ADDRESS/LEN IFACE [--rate N]
#include "platform/base/MacAddress.h"
#include "platform/net/IPv4Text.h"
#include "platform/net/NetInterfaces.h"
#include "platform/net/NetRawCapability.h"
#include "platform/net/PacketProbeEngine.h"
#include "platform/net/ProbeRate.h"
#include "platform/system/Workers.h"

#include <arpa/inet.h>
#include <sys/resource.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <optional>
#include <string>

namespace {

struct TArguments {
    std::uint32_t Network = 0; // network byte order, host bits cleared
    int PrefixLength = 0;
    std::string Interface;
    TProbeRate Rate;
};

// Takes the range first and the interface second; --rate with its value may stand before, between
// or after them. A third positional argument or a value that does not parse gives nullopt, and
// main prints the usage.
std::optional<TArguments> Parse(int argc, char** argv) {
    TArguments arguments;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--rate" && i + 1 < argc) {
            const auto rate = ParseProbeRate(argv[++i]);
            if (!rate)
                return std::nullopt;
            arguments.Rate = *rate;
        } else if (positional == 0) {
            const auto slash = argument.find('/');
            in_addr address{};
            if (slash == std::string::npos ||
                inet_pton(AF_INET, argument.substr(0, slash).c_str(), &address) != 1)
                return std::nullopt;
            char* end = nullptr;
            const long length = std::strtol(argument.c_str() + slash + 1, &end, 10);
            // An empty length reads as 0 and is refused here, and *end catches trailing text. The
            // lower limit of 8 keeps a range to at most 2^24 = 16,777,216 addresses.
            if (*end || length < 8 || length > 32)
                return std::nullopt;
            arguments.PrefixLength = static_cast<int>(length);
            const std::uint32_t mask = htonl(length == 32 ? ~0u : ~(~0u >> length));
            arguments.Network = address.s_addr & mask;
            ++positional;
        } else if (positional == 1) {
            arguments.Interface = argument;
            ++positional;
        } else {
            return std::nullopt;
        }
    }
    if (positional != 2)
        return std::nullopt;
    return arguments;
}

double Seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    NetRawCapability::DropEffective();
    const auto arguments = Parse(argc, argv);
    if (!arguments) {
        std::fprintf(stderr, "usage: probe-engine ADDRESS/LEN IFACE [--rate N]\n");
        return 2;
    }
    const auto interfaces = TNetInterfaces::Snapshot();
    if (!interfaces) {
        std::fprintf(stderr, "probe-engine: %s\n", interfaces.Reason().c_str());
        return 1;
    }
    // The interface's address whose subnet holds the whole range asked for.
    const TNetInterface* link = nullptr;
    for (const TNetInterface& entry : interfaces->Entries())
        if (entry.Name == arguments->Interface &&
            std::popcount(entry.Mask) <= arguments->PrefixLength &&
            (arguments->Network & entry.Mask) == (entry.Address & entry.Mask))
            link = &entry;
    if (!link) {
        std::fprintf(stderr, "probe-engine: no address of %s has a subnet that holds %s/%d\n",
                     arguments->Interface.c_str(), DottedIPv4(arguments->Network).c_str(),
                     arguments->PrefixLength);
        return 1;
    }
    std::vector<std::uint32_t> targets;
    const std::uint64_t size = std::uint64_t(1) << (32 - arguments->PrefixLength);
    // The host part with all bits set: 255 on a /24 link, 1 on a /31, 0 on a /32.
    const std::uint32_t linkHostMax = ntohl(~link->Mask);
    for (std::uint64_t host = 0; host < size; ++host) {
        // The sum is made in host byte order, where adding 1 gives the next address, and then
        // converted back.
        const std::uint32_t address = htonl(ntohl(arguments->Network) + std::uint32_t(host));
        // Host addresses of the link's subnet only, not this machine's own (on any interface).
        const std::uint32_t linkHost = ntohl(address & ~link->Mask);
        if ((linkHostMax > 1 && (linkHost == 0 || linkHost == linkHostMax)) ||
            interfaces->OwnerOf(address))
            continue;
        targets.push_back(address);
    }

    // Declared before the engine because its callbacks hold references to these objects; the lock
    // guards results, as a callback may run on a worker's thread.
    std::mutex lock;
    std::vector<std::pair<std::uint32_t, TProbeResult>> results;
    std::promise<void> finished;
    TWorkers workers;
    const auto start = std::chrono::steady_clock::now();
    auto engine = TPacketProbeEngine::Start(
        *link, targets, {.Rate = arguments->Rate, .StartWorker = workers.Starter()},
        [&](std::uint32_t address, TProbeResult result) {
            std::lock_guard guard(lock);
            results.emplace_back(address, std::move(result));
        },
        [&] { finished.set_value(); });
    if (!engine) {
        std::fprintf(stderr, "probe-engine: %s\n", engine.Reason().c_str());
        return 1;
    }
    finished.get_future().wait();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    engine = Error("finished");
    workers.WaitUntilIdle(std::chrono::steady_clock::now() + EndOfMainWait);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);

    // Taken again because WaitUntilIdle has a deadline, so its return alone does not prove that
    // the workers have ended.
    std::lock_guard guard(lock);
    // On a little-endian machine the raw network-order values would sort by the last octet first;
    // ntohl gives the numeric order.
    std::sort(results.begin(), results.end(),
              [](const auto& a, const auto& b) { return ntohl(a.first) < ntohl(b.first); });
    int answered = 0, failed = 0;
    std::string failure;
    for (const auto& [address, result] : results) {
        if (result.Outcome == TProbeOutcome::Failed) {
            ++failed;
            // Overwritten by each failure, so after the sort it holds the error of the highest
            // address that failed.
            failure = result.Error;
        }
        if (result.Outcome != TProbeOutcome::Answered)
            continue;
        ++answered;
        std::printf("%s\t%s", DottedIPv4(address).c_str(), MacText(*result.Mac).c_str());
        for (const TMacAddress& other : result.OtherMacs)
            std::printf("\tconflict %s", MacText(other).c_str());
        std::printf("\n");
    }
    if (failed)
        std::printf("failed %d, the last: %s\n", failed, failure.c_str());
    std::printf("targets %zu, answered %d, frames %llu, wall %.3f s, cpu %.3f s (user %.3f, "
                "system %.3f)\n",
                targets.size(), answered, static_cast<unsigned long long>((*engine)->FramesSent()),
                wall, Seconds(usage.ru_utime) + Seconds(usage.ru_stime), Seconds(usage.ru_utime),
                Seconds(usage.ru_stime));
    // Addresses without an answer are a normal result; only a failed probe turns the status into
    // 1.
    return failed ? 1 : 0;
}
