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
// the thread that waits for it.
inline constexpr auto FastReplyWindow = 510ms;
// Probe engine: an address already in use (it answered, or it is this machine's own) waits
// this long after its last request for a second owner's answer, and no longer: the full
// window is there for a device that answers late, and this one is in use whatever comes. A
// second owner that answers up to 300 ms after the request is still seen, later than that
// only beside an owner as late (whose late first answer keeps the full window open), and a
// full /24 ends about 200 ms sooner.
inline constexpr auto InUseReplyWindow = 310ms;
// The end of every probe on the fast path, answered or silent, and so of the whole run of 254
// parallel probes: 660 ms.
inline constexpr auto FastReplyDeadline = FastSendTimes.back() + FastReplyWindow;
// One request to one station (before a watched device is said offline) has no second try: its
// reply is awaited a full second, for a device whose radio dozes between its beacons.
inline constexpr auto StationReplyWindow = 1000ms;

// Probe engine, one thread for a whole run: the same four tries per address (a reason above),
// sent in rounds across the targets, and the same reply window after each address's last.
inline constexpr int EngineTries = static_cast<int>(FastSendTimes.size());
// A paced run gives that many only to an address with evidence of a device (the history saw
// it in use) and two to any other: a device that answers at all loses both under 5 % loss in
// one of a hundred runs, and at a switch's rate every try is seconds of the run. Between its
// two tries an address waits a whole round, so a late answer or any ARP it sends meanwhile
// still counts.
inline constexpr int PacedTries = 2;
// An address's next try waits at least this long after its previous one. A LAN host answers
// within a millisecond or two, so an answer to one try normally arrives before the next is
// due and no request goes out in vain; on a large run a round takes longer than this anyway.
// Four tries end 30 ms after the first, a sparse /24 about 540 ms after it starts.
inline constexpr auto EngineRetryGap = 10ms;
// Unpaced requests leave this far apart on average, 250 000 a second, at most EngineBurst of
// them back to back, so the thread sleeps once per burst rather than once per frame. That is a
// little faster than 100 Mbit/s carries 64-byte frames (5.12 us each): a /16 of four tries
// takes about a second to send. A slower link holds the frames in the socket's send buffer
// until it is full, and the socket then says so (EAGAIN), which pauses the sends.
inline constexpr auto EngineFrameGap = 4us;
inline constexpr int EngineBurst = 16;
// A full send queue is tried again after this pause (and once the socket has room): the
// interface's queue (ENOBUFS) gives no sign when it has drained.
inline constexpr auto EngineSendRetry = 1ms;
// A queue that has taken no frame for this long is not draining (a link without carrier):
// the requests left are given up, and an address none of whose requests went out is failed.
inline constexpr auto EngineSendStall = 1000ms;

// A paced run counts each request just before its send; the wire has it a moment later, after
// a preemption of the engine's thread perhaps. Its budget's window is longer by this margin,
// so that no window of the rate's length on the wire holds more than the rate.
inline constexpr auto BudgetMargin = 5ms;

// Neighbour table: the kernel gives its own verdict (FAILED) once its solicitations are
// spent; this margin past the kernel's resolution time only guards against a lost notice.
inline constexpr auto NeighbourMargin = 1000ms;
// The entry is also read back at this interval, in case a notice was dropped.
inline constexpr auto NeighbourRequery = 500ms;
// A datagram is sent again when the entry disappears (a concurrent cache flush), this often.
inline constexpr int NeighbourMaxTriggers = 3;
// A flush removes entries in rounds (ip neigh flush repeats until none is left), so a datagram
// sent again at once is removed by its next round: the next one waits this long after the last.
inline constexpr auto NeighbourRetriggerGap = 100ms;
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
