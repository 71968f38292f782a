#pragma once

#include <array>
#include <chrono>

// Every wait of the ARP service, in one place.
namespace ArpTimings {
using namespace std::chrono_literals;

// Packet socket: a request at each of these moments after a probe starts. Four tries: under
// 5 % loss of frames in each direction three miss about ten times as often (measured in the
// lab). 50 ms apart, a short burst of loss rarely takes all four, and the schedule stays short.
inline constexpr std::array FastSendTimes{0ms, 50ms, 100ms, 150ms};
// A reply is taken until this long after the last request, so a host that answers 500 ms late
// still counts even when only the last request reached it; the 10 ms cover the scheduling of
// 254 probe threads.
inline constexpr auto FastReplyWindow = 510ms;
// The end of every probe on the fast path, answered or silent, and so of the whole run of 254
// parallel probes: 660 ms.
inline constexpr auto FastReplyDeadline = FastSendTimes.back() + FastReplyWindow;

// Neighbour table: the kernel gives its own verdict (FAILED) once its solicitations are
// spent; this margin past the kernel's resolution time only guards against a lost notice.
inline constexpr auto NeighbourMargin = 1000ms;
// The entry is also read back at this interval, in case a notice was dropped.
inline constexpr auto NeighbourRequery = 500ms;
// A datagram is sent again when the entry disappears (a concurrent cache flush), this often.
inline constexpr int NeighbourMaxTriggers = 3;
// An entry the kernel already holds (confirmed before this probe) is no answer of the present;
// the address's own ICMP error to the datagram, or its echo reply, is. A host on the link
// answers within milliseconds; datagram and echo go again at this interval in case they or
// the reply were lost, and that long at most is waited for a reply. It also spares a STALE
// entry the kernel's delay_first_probe_time (5 s) before it confirms the entry again.
inline constexpr auto NeighbourResend = 200ms;
inline constexpr auto NeighbourReplyWait = 600ms;

// Kernel defaults, used when the per-interface values cannot be read.
inline constexpr int DefaultMcastSolicit = 3;
inline constexpr int DefaultUcastSolicit = 3;
inline constexpr auto DefaultRetransTime = 1000ms;
inline constexpr auto DefaultDelayFirstProbe = 5000ms;
} // namespace ArpTimings
