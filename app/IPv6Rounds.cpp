/*
 * Runs each interface's IPv6 finding on its own thread; Finding joins that thread before
 * returning, which lets the result be read without a lock.
 */
#include "IPv6Rounds.h"

#include <system_error>

TIPv6Rounds::~TIPv6Rounds() {
    for (auto& [interface, round] : FRounds)
        if (round->Thread.joinable())
            round->Thread.join();
}

void TIPv6Rounds::Start(const std::string& interface) {
    auto [at, added] = FRounds.try_emplace(interface, std::make_unique<TRound>());
    if (!added)
        return;
    TRound& round = *at->second;
    try {
        round.Thread = std::thread([&round, interface] { round.Found = FindLinkIPv6(interface); });
    } catch (const std::system_error& error) {
        // The entry stays with no thread to join, so Finding returns this note at once and a later
        // Start does not try again.
        round.Found.Note = std::string("IPv6 addresses are not looked for: ") + error.what();
    }
}

const TIPv6Finding* TIPv6Rounds::Finding(const std::string& interface) {
    const auto found = FRounds.find(interface);
    if (found == FRounds.end())
        return nullptr;
    if (found->second->Thread.joinable())
        found->second->Thread.join();
    return &found->second->Found;
}
