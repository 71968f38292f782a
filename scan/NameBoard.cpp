/*
 * Gathers what each naming source says of each host and releases a host's name once no better
 * source can change it. Named, NoName and SourceDone record a word and let SettleUnderLock decide;
 * settled hosts queue in FReady until TakeSettled drains them. Device facts take their own queue
 * but share the lock and the wake-up.
 */
#include "scan/NameBoard.h"

#include "scan/AddressFormat.h"

#include <algorithm>
#include <optional>

namespace {

// The source's place in the preference; nullopt for one that names nothing (the address).
std::optional<std::size_t> RankOf(TNameSource source) {
    const auto it = std::find(NamePreference.begin(), NamePreference.end(), source);
    if (it == NamePreference.end())
        return std::nullopt;
    return static_cast<std::size_t>(it - NamePreference.begin());
}

} // namespace

TNameBoard::TNameBoard(std::size_t hosts) : FHosts(hosts) {
}

void TNameBoard::Named(std::size_t host, TNameSource source, const std::string& name) {
    const std::string trimmed = Trim(name);
    if (!trimmed.empty())
        Say(host, source, TWord::Named, trimmed);
}

void TNameBoard::NoName(std::size_t host, TNameSource source) {
    Say(host, source, TWord::None, {});
}

void TNameBoard::SourceDone(TNameSource source) {
    const auto rank = RankOf(source);
    if (!rank)
        return;
    std::lock_guard guard(FLock);
    for (std::size_t host = 0; host < FHosts.size(); ++host) {
        // Only pending words change, so names already given stand. Without this step, hosts the
        // source never mentioned would stay unsettled.
        TWord& word = FHosts[host].Words[*rank];
        if (word == TWord::Pending) {
            word = TWord::None;
            SettleUnderLock(host);
        }
    }
}

void TNameBoard::Say(std::size_t host, TNameSource source, TWord word, const std::string& name) {
    const auto rank = RankOf(source);
    if (!rank || host >= FHosts.size())
        return;
    std::lock_guard guard(FLock);
    THost& h = FHosts[host];
    if (h.Words[*rank] != TWord::Pending)
        return; // a source's first word on a host stands
    h.Words[*rank] = word;
    h.Names[*rank] = name;
    SettleUnderLock(host);
}

// Walks the sources from best to worst; FLock must be held. If Dns has no name, Mdns is pending
// and Upnp has named the host, it waits; once Mdns gives up, the Upnp name is taken without
// waiting for Dhcp or Netbios.
void TNameBoard::SettleUnderLock(std::size_t host) {
    THost& h = FHosts[host];
    if (h.Taken)
        return;
    // These defaults remain when every source has given up: an empty name with source Address.
    TSettledName settled{host, {}, TNameSource::Address};
    for (std::size_t rank = 0; rank < NamePreference.size(); ++rank) {
        if (h.Words[rank] == TWord::Pending)
            return; // a better name may still come
        if (h.Words[rank] == TWord::Named) {
            settled.Name = h.Names[rank];
            settled.Source = NamePreference[rank];
            break;
        }
    }
    h.Taken = true;
    ++FTaken;
    FReady.push_back(std::move(settled));
    FChanged.notify_all();
}

void TNameBoard::Heard(std::size_t host, const TDeviceFacts& facts) {
    if (host >= FHosts.size())
        return;
    std::lock_guard guard(FLock);
    FHeard.emplace_back(host, facts);
    FChanged.notify_all();
}

std::vector<std::pair<std::size_t, TDeviceFacts>> TNameBoard::TakeHeard() {
    std::lock_guard guard(FLock);
    std::vector<std::pair<std::size_t, TDeviceFacts>> heard;
    heard.swap(FHeard);
    return heard;
}

std::vector<TSettledName> TNameBoard::TakeSettled(std::chrono::milliseconds limit) {
    std::unique_lock lock(FLock);
    // Facts also end the wait, so the result may be empty before the limit. Facts left untaken
    // make the next call return at once; call TakeHeard between calls.
    FChanged.wait_for(lock, limit, [this] { return !FReady.empty() || !FHeard.empty(); });
    std::vector<TSettledName> ready;
    ready.swap(FReady);
    return ready;
}

bool TNameBoard::AllTaken() const {
    std::lock_guard guard(FLock);
    // FTaken already counts a host when it is queued, so the queue must be empty as well.
    return FTaken == FHosts.size() && FReady.empty();
}
