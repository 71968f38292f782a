#pragma once

#include "platform/net/DeviceFacts.h"
#include "scan/NameSource.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// One host's name, settled: its place among the pass's hosts, the name (empty when it keeps
// its address) and where it came from.
struct TSettledName {
    std::size_t Host = 0;
    std::string Name;
    TNameSource Source = TNameSource::Address;
};

// What the sources of one name pass have said of each host, shared by the pass and the
// helpers that ask the sources; safe from any thread. A host is settled once the best source
// that can still answer has named it, or every source better than the one that named it has
// given up on it (with none naming it, it keeps its address).
class TNameBoard {
public:
    explicit TNameBoard(std::size_t hosts);

    // The source names the host, trimmed; its first name counts, and a blank one names nothing.
    void Named(std::size_t host, TNameSource source, const std::string& name);
    // The source has no name for the host and will have none.
    void NoName(std::size_t host, TNameSource source);
    // The source will say nothing more: it has no name for any host it has not named.
    void SourceDone(TNameSource source);

    // A device said this of itself; it is handed out as heard, settled or not.
    void Heard(std::size_t host, const TDeviceFacts& facts);
    // What was heard since the last call, in the order it came.
    std::vector<std::pair<std::size_t, TDeviceFacts>> TakeHeard();

    // The hosts settled since the last call, in the order they settled; waits up to limit
    // when there are none yet and nothing was heard. Each host is handed out once.
    std::vector<TSettledName> TakeSettled(std::chrono::milliseconds limit);
    // Every host has been handed out.
    bool AllTaken() const;

    // Set once nobody reads the board any more, so the helpers may stop asking.
    std::atomic<bool> Abandoned{false};
    // Set once the device questions have ended: nothing more is heard.
    std::atomic<bool> QuestionsOver{false};

private:
    enum class TWord { Pending, Named, None };
    struct THost {
        std::array<TWord, NamePreference.size()> Words{};
        std::array<std::string, NamePreference.size()> Names;
        bool Taken = false;
    };

    void Say(std::size_t host, TNameSource source, TWord word, const std::string& name);
    void SettleUnderLock(std::size_t host);

    mutable std::mutex FLock;
    std::condition_variable FChanged;
    std::vector<THost> FHosts;
    std::vector<TSettledName> FReady;
    std::vector<std::pair<std::size_t, TDeviceFacts>> FHeard;
    std::size_t FTaken = 0;
};
