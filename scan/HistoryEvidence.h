#pragma once

#include "scan/HostNotes.h"
#include "scan/ScanTarget.h"

#include <cstdint>
#include <string>
#include <vector>

// What the history says of a run's addresses before they are probed: where a device has been.
struct THistoryEvidence {
    std::vector<std::uint32_t> InUse; // network byte order, ascending
    // Opening the file set a damaged or foreign one aside: for the run's recall to tell.
    std::string Warning;
    std::string Aside;
};

// The addresses of target that the history at path has seen in use, each /24 recalled under
// the key networkKey gives it before any answer (a missing file is not created). Nothing when
// the history cannot be read: the run's own recall tells why.
THistoryEvidence ReadHistoryEvidence(const std::string& path, const TScanTarget& target,
                                     const TNetworkKeyQuery& networkKey);
