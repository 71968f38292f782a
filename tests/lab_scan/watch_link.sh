#!/usr/bin/env bash
# Inside a lab with --new-mac 7=NEW: the scanner's eth0 goes down under a running --watch and
# comes back. The watch says so once each way and goes on: host 7 taking NEW afterwards is
# reported once, and nothing is reported twice. "unprivileged": the same without CAP_NET_RAW,
# where the kernel's link notices tell of the link beside its neighbour notices. "helper": as
# an unprivileged user with the probe helper beside it, which ends with the link and is started
# anew when the link is back.
# Usage: watch_link.sh LUMVEX_SCAN [unprivileged | helper LUMVEX_PROBE]
set -u
lumvex=$1
. "$(dirname "$0")/../processes.sh"
. "$(dirname "$0")/cli_checks.sh"
. "$(dirname "$0")/watch_checks.sh"
if [ "${2:-}" = unprivileged ]; then
    . "$(dirname "$0")/../unprivileged.sh"
    run_as=("${unprivileged[@]}")
fi
if [ "${2:-}" = helper ]; then
    . "$(dirname "$0")/../helper_user.sh"
    helper_copies "$lumvex" "$3"
    lumvex=$scan_copy
    run_as=("${helper_user[@]}")
fi
ns=$LAB_NS_PREFIX
new7=$(sed -n 's/^7=//p' <<<"$LAB_NEW_MACS")

watch_start link --format tsv || exit 1
if [ "${2:-}" = helper ]; then
    # This lab's alone: labs beside it run helpers as nobody too.
    helpers() { pgrep --ns $$ --nslist net -u 65534 -x lumvex-probe | paste -sd,; }
    first=$(helpers)
    [ -n "$first" ] || { echo "no probe helper listens: $(cat "$work/link.err")"; exit 1; }
fi
if [ "${2:-}" = unprivileged ]; then
    grep -q "neighbour notices" "$work/link.err" || { echo "not the neighbour source: $(cat "$work/link.err")"; exit 1; }
fi
# The unprivileged search's datagrams make each host answer, and its kernel confirms the
# scanner's MAC by ARP 5 s later: a sighting of host 7's old MAC too close to the switch. Its
# forgetting the scanner now leaves that sighting out.
for host in 1 5 7; do ip -n "${ns}h$host" neigh flush all; done
ip link set "$LAB_SCANNER_IFACE" down
awaits link "$work/link.err" '^lumvex-scan: link down' 5
ip link set "$LAB_SCANNER_IFACE" up
awaits link "$work/link.err" '^lumvex-scan: link up' 5
if [ "${2:-}" = helper ]; then
    again=$(helpers)
    [ -n "$again" ] && [ "$again" != "$first" ] ||
        { echo "the probe helper after the link came back: '$again', before: '$first'"; fail=1; }
fi
sleep 4.5 # past the conflict window, so that NEW is a change
$LAB_SWITCH
speak "${ns}h7"
speak "${ns}h5"
awaits link "$work/link" "	changed	${LAB_PREFIX}7	$new7	"
sleep 1 # time for a doubled event to show
watch_stop link
for what in 'link down' 'link up'; do
    count=$(grep -c "^lumvex-scan: $what" "$work/link.err")
    [ "$count" = 1 ] || { echo "'$what' said $count times: $(cat "$work/link.err")"; fail=1; }
done
lines=$(grep -c . "$work/link")
[ "$lines" = 1 ] || { echo "$lines events, expected the one change: $(cat "$work/link")"; fail=1; }

[ "$fail" = 0 ] && echo "the watch went on after eth0 went down and came back; one event, not two"
exit "$fail"
