#!/usr/bin/env bash
# Inside a lab with hosts 1 and 5: a host floods the LAN with forged gratuitous ARP from more
# MACs than the watch holds (on hosts 20 to 240). During the flood and after it, a new device on
# a free address and a second device on a scanned address are still reported; the flood itself
# is summarised on stderr instead of one line per forged MAC; memory stays bounded, and the
# watch still ends 0 on SIGTERM. Prints what it measured: how long each report took, the
# resident memory and the most event lines in one second.
# Usage: watch_flood.sh LUMVEX_SCAN MACS RATE
set -u
lumvex=$1 macs=$2 rate=$3
. "$(dirname "$0")/../processes.sh"
. "$(dirname "$0")/cli_checks.sh"
. "$(dirname "$0")/watch_checks.sh"
lab=$(cd "$(dirname "$0")/../../tools/lab" && pwd)
ns=$LAB_NS_PREFIX
p=$LAB_PREFIX
# Generous for what the tracker holds at its bounds (some MiB); a tracker without them grows
# with every forged MAC.
most_growth_kib=16384
# The goal is under 50; a flood's summaries and the real reports leave far fewer.
most_lines_a_second=50
rss() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
now_ms() { date +%s%3N; }

# A device announcing ADDRESS as MAC every 200 ms from HOST_NS, until the test ends.
peer() {
    ip netns exec "$1" python3 "$lab/arp_announcer.py" eth0 "$2" 200 "$work/ready-$2" --mac "$3" &
    pids+=("$!")
}

# Waits for a report of EVENT for host N and prints how long it took since START_MS.
reported() {
    local event=$1 host=$2 start=$3
    awaits flood "$work/flood" "	$event	$p$host	" 10 || return
    echo "$event $p$host reported after $(($(now_ms) - start)) ms"
}

watch_start flood --format tsv || exit 1
pid=${watch_pids[flood]}
before=$(rss "$pid")
ip netns exec "${ns}h5" python3 "$lab/arp_flooder.py" eth0 "$p" 0 "$rate" --macs "$macs" \
    --hosts 20-240 >"$work/flooder" &
flooder=$!
pids+=("$flooder")
flood_start=$(date +%s)
sleep 2 # into the flood, past its first burst of forged addresses

# During the flood: a new device on 7, and a second MAC on 1 right after host 1 spoke.
start=$(now_ms)
speak "${ns}h1"
peer "${ns}h5" "${p}7" 02:6c:76:00:aa:07
peer "${ns}h5" "${p}1" 02:6c:76:00:bb:01
reported new 7 "$start"
reported conflict 1 "$start"
peak=$(rss "$pid")
sleep 2
peak=$(( $(rss "$pid") > peak ? $(rss "$pid") : peak ))
signal_children TERM "$flooder"
wait "$flooder"
flood_end=$(date +%s)
sent=$(sed -n 's/^sent //p' "$work/flooder")
[ -n "$sent" ] || { echo "the flooder failed"; fail=1; }

# After it: a new device on 8, and a second MAC on 5.
sleep 3
start=$(now_ms)
speak "${ns}h5"
peer "${ns}h5" "${p}8" 02:6c:76:00:aa:08
peer "${ns}h5" "${p}5" 02:6c:76:00:bb:05
reported new 8 "$start"
reported conflict 5 "$start"
after=$(rss "$pid")
awaits flood "$work/flood.err" '^lumvex-scan: flood: [0-9]+ events of [0-9]+ MACs' 10
watch_stop flood

((after - before <= most_growth_kib)) ||
    { echo "memory grew from $before KiB to $after KiB under $macs forged MACs"; fail=1; }
# The TSV's first field is the second an event was heard in.
busiest=$(cut -f1 "$work/flood" | sort | uniq -c | sort -rn | awk 'NR == 1 {print $1 + 0}')
((${busiest:-0} < most_lines_a_second)) ||
    { echo "$busiest event lines in one second of the flood"; fail=1; }
! grep -q '^lumvex-scan: dropping' "$work/flood.err" ||
    { echo "the watch dropped: $(grep '^lumvex-scan: dropping' "$work/flood.err")"; fail=1; }

seconds=$((flood_end - flood_start))
echo "flood: ${sent:-?} forged ARP packets from $macs MACs in $seconds s ($((${sent:-0} / (seconds > 0 ? seconds : 1))) a second)"
echo "RSS $before KiB at the start, $peak KiB in the flood, $after KiB after it"
echo "event lines: $(grep -c . "$work/flood") in all, at most ${busiest:-0} in one second"
grep '^lumvex-scan: flood: ' "$work/flood.err"
exit "$fail"
