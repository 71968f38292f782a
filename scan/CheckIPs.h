#pragma once

#include "platform/net/ArpService.h"
#include "platform/system/Messages.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

constexpr UINT WM_CHECKIP_RESULT = WM_USER + 1; // wParam host number, lParam 1 in use, 2 free
constexpr UINT WM_FINDHOST_END = WM_USER + 2;
// Posted once per probe run, after every result of it, by the host that finishes last.
constexpr UINT WM_CHECKIP_END = WM_USER + 3;

constexpr int HostCount = 254;

// The network of the current scan up to and including its last dot. Written on the UI thread
// only while no worker runs; never destroyed, since workers are not waited for at exit.
extern std::string& ScanPrefix;

// Per host (index = host number - 1). During a probe run 0 = not finished; FlagProbed = the
// result was posted; FlagUnprobed = finished without a result (no worker, or the probe
// mechanism failed). During the name pass, non-zero = look the name up.
constexpr std::uint8_t FlagProbed = 1;
constexpr std::uint8_t FlagUnprobed = 2;
extern std::atomic<std::uint8_t> CheckedFlags[HostCount];

// What the probe of each host found (answering MAC, cache age, conflicting MACs), written by
// the host's worker before it sets its flag and valid once the flag is FlagProbed. Never
// destroyed: a worker of a run that the window's close left behind still writes its result
// while the process exits.
extern TProbeResult (&HostResults)[HostCount];

// The command that empties this system's ARP cache (needs privilege; failing is harmless).
inline constexpr const char* ArpCacheFlushCommand = "ip -4 neigh flush all";

// For a text CheckIPFormat accepts: the dotted decimal of its first three values, without
// leading zeros ("010.077.000.005" gives "10.77.0."); any other text leaves ScanPrefix as it is.
void DeriveScanPrefix(const std::string& text);

// Opens the ARP mechanism for one run: a null service, with the reason in error, when it
// cannot work here.
using TArpServiceOpener = std::function<std::shared_ptr<IArpService>(std::string& error)>;
// Test seam: every later run opens its service with this; null restores the system's.
void SetArpServiceOpener(TArpServiceOpener opener);
// Test seam: every later run probes with this service; a null one with an error stands for a
// mechanism that cannot work.
void SetArpService(std::shared_ptr<IArpService> service, std::string error = {});

// The host's result, with the answering MAC and whether the mechanism failed, when asked.
bool IsIPInUse(IArpService& service, const std::string& address, TProbeResult* detail = nullptr);
// The same with a service opened for this one question.
bool IsIPInUse(const std::string& address, TProbeResult* detail = nullptr);

struct TRunStart {
    bool Started = false; // false: nothing was started, for the reason in Error
    // The /24 lies on no directly connected subnet: nothing may be sent to it, so nothing is
    // known of it.
    bool NotConnected = false;
    std::string Error;
    int Unstarted = 0; // hosts whose worker could not be created; they count as finished
    // The run's service, opened at its start on the interfaces as they are then. Its workers
    // hold it too, so it lives until the last of them ends.
    std::shared_ptr<IArpService> Service;
};

// Hosts of one probe run that have finished; each run counts its own, so a worker of an
// earlier run never counts for a later one.
struct TRunProgress {
    explicit TRunProgress(HWND wnd) : Wnd(wnd) {}
    // Called once per host, after its flag is set; the last one posts WM_CHECKIP_END.
    void HostFinished();

    const HWND Wnd;
    std::atomic<int> Finished{0};
};

// Starts one worker per host, in ascending order, each reporting to wnd.
TRunStart StartCheckIPRun(HWND wnd);
// True when every host's flag is set.
bool IsCheckIPRunComplete();
// Hosts that finished without a result; call once the run is complete.
int CountUnprobedHosts();

// A host counted in use only from a neighbour entry that nothing of this run confirmed.
struct TCacheAnswer {
    int HostNo = 0;
    std::chrono::milliseconds Age{}; // since the entry's last confirmation
};
// Ascending; call once the run is complete.
std::vector<TCacheAnswer> CacheOnlyHosts();
// Why the first host that finished without a result has none (empty when none says).
std::string UnprobedReason();
