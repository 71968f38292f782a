#!/usr/bin/env bash
# Inside a lab: a host floods the LAN with forged gratuitous ARP from more MACs than the watch
# tracks. The watch says once that it drops the excess, its memory stays bounded, its events
# stay within the bound, and it still ends 0 on SIGTERM.
# Usage: watch_flood.sh LUMVEX_SCAN MACS RATE
set -u
lumvex=$1 macs=$2 rate=$3
. "$(dirname "$0")/../processes.sh"
. "$(dirname "$0")/cli_checks.sh"
. "$(dirname "$0")/watch_checks.sh"
flooder=$(cd "$(dirname "$0")/../../tools/lab" && pwd)/arp_flooder.py
# Generous for what the tracker holds at the bound (some hundred KiB); a tracker without one
# grows with every forged MAC.
most_growth_kib=16384
rss() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }

watch_start flood --format tsv || exit 1
pid=${watch_pids[flood]}
before=$(rss "$pid")
ip netns exec "${LAB_NS_PREFIX}h5" python3 "$flooder" eth0 "$LAB_PREFIX" "$macs" "$rate" \
    >"$work/flooder" || { echo "the flooder failed"; fail=1; }
awaits flood "$work/flood.err" '^lumvex-scan: dropping: ' 10
sleep 1 # what is still queued is taken in
after=$(rss "$pid")
watch_stop flood
count=$(grep -c '^lumvex-scan: dropping' "$work/flood.err")
[ "$count" = 1 ] || { echo "dropping said $count times"; fail=1; }
((after - before <= most_growth_kib)) ||
    { echo "memory grew from $before KiB to $after KiB under $macs forged MACs"; fail=1; }
events=$(grep -c . "$work/flood")
((events > 0 && events <= 4096)) || { echo "$events events for the flood"; fail=1; }

[ "$fail" = 0 ] && echo "$macs forged MACs: dropped beyond the bound, RSS $before -> $after KiB, $events events"
exit "$fail"
