/*
 * Gathers the addresses earlier runs saw in use, one /24 at a time, so they are at hand before
 * probing starts.
 */
#include "scan/HistoryEvidence.h"

#include "scan/history/ScanHistory.h"

#include <array>
#include <filesystem>
#include <system_error>

THistoryEvidence ReadHistoryEvidence(const std::string& path, const TScanTarget& target,
                                     const TNetworkKeyQuery& networkKey) {
    THistoryEvidence evidence;
    std::error_code error;
    // The error_code form returns false on failure, so a path that cannot be examined counts as a
    // missing file.
    if (!networkKey || !std::filesystem::exists(path, error))
        return evidence;
    auto open = TScanHistory::Open(path);
    if (!open)
        return evidence;
    evidence.Warning = open->Warning;
    evidence.Aside = open->Aside;
    static const std::array<TProbeResult, HostCount> NoAnswers{};
    for (std::size_t b = 0; b < target.BlockCount(); ++b) {
        const TBlock24 block = target.Block(b);
        const auto memory = open->History->Recall(networkKey(block, NoAnswers));
        // A failed recall ends the walk but keeps the addresses found in earlier blocks.
        if (!memory)
            return evidence;
        for (int hostNo = 1; hostNo <= HistoryHostCount; ++hostNo) {
            const std::uint32_t address = block.Base + static_cast<std::uint32_t>(hostNo);
            // The target may cover only part of a /24, so recalled hosts outside it are dropped.
            if (memory->Hosts[hostNo - 1].LastSeen && target.IndexOf(address))
                evidence.InUse.push_back(ToWire(address));
        }
    }
    return evidence;
}
