#!/usr/bin/env bash
# Inside a lab with --flaky 11, --new-mac 7=NEW and --twin 9: lumvex-scan --watch in both
# formats at once reports host 11 appearing (new), host 7 taking another MAC (changed) and its
# own back (flip-flop) and the two stacks of 9 speaking up together (conflict), each once, from
# the hosts' own kernels; it sends nothing after its scan, records what it heard in the history
# and ends 0 on SIGTERM. With --interval a rescan finds 11 gone.
# Usage: watch_cli.sh LUMVEX_SCAN
set -u
lumvex=$1
. "$(dirname "$0")/../processes.sh"
. "$(dirname "$0")/../recorder.sh"
. "$(dirname "$0")/cli_checks.sh"
. "$(dirname "$0")/watch_checks.sh"
ns=$LAB_NS_PREFIX
p=$LAB_PREFIX
own7=$(lab_mac 7)
new7=$(sed -n 's/^7=//p' <<<"$LAB_NEW_MACS")
mac11=$(lab_mac 11)
# Past the tracker's conflict window (4 s), so that another MAC is a change, not a conflict.
past_window() { sleep 4.5; }

$LAB_SWITCH # 11 goes, 7 takes NEW: what the scans find
watch_start tsv --format tsv || exit 1
watch_start json --format json || exit 1
record_start quiet || exit 1
past_window
$LAB_SWITCH # 11 comes back, 7 has its own MAC again
for host in h11 h7 h9 t9; do speak "$ns$host"; done
for name in tsv json; do
    awaits "$name" "$work/$name" "new.*$p"'11\b'
    awaits "$name" "$work/$name" "changed.*$p"'7\b'
    awaits "$name" "$work/$name" "conflict.*$p"'9\b'
done
past_window
$LAB_SWITCH # 7 takes NEW again, 11 goes
speak "${ns}h7"
awaits tsv "$work/tsv" "flip-flop.*$p"'7\b'
awaits json "$work/json" "flip-flop.*$p"'7\b'
record_stop quiet
# The kernel checks the hosts that spoke to this machine with a request to each alone; what a
# scan sends goes to every device.
sent=$(record_field quiet broadcast)
[ "$sent" = 0 ] || { echo "the watch sent $sent ARP requests after its scan"; fail=1; }
[ "$(record_field quiet dropped)" = 0 ] || { echo "the recorder dropped requests"; fail=1; }
watch_stop tsv
watch_stop json

# TSV: TIME EVENT ADDRESS MAC PREVIOUS VENDOR HISTORY; each event once.
tsv_line() { awk -F'\t' -v e="$1" -v a="$p$2" '$2 == e && $3 == a' "$work/tsv"; }
while read -r event host mac previous known; do
    [ "$previous" = - ] && previous=
    got=$(tsv_line "$event" "$host")
    [ "$(grep -c . <<<"$got")" = 1 ] || { echo "tsv: $event $host not once: '$got'"; fail=1; continue; }
    want="$event|$p$host|$mac|$previous|$known"
    have=$(awk -F'\t' '{print $2 "|" $3 "|" $4 "|" $5 "|" $7 "|" NF}' <<<"$got")
    [ "$have" = "$want|7" ] || { echo "tsv: '$have', expected '$want|7'"; fail=1; }
    [[ $got =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}Z$'\t' ]] || { echo "tsv: no time: $got"; fail=1; }
done <<EOF2
new 11 $mac11 - unknown
changed 7 $own7 $new7 unknown
flip-flop 7 $new7 $own7 known
EOF2
python3 - "$work/json" "$p" "$mac11" "$own7" "$new7" <<'PY' || fail=1
import json, sys
path, prefix, mac11, own7, new7 = sys.argv[1:]
events = [json.loads(line) for line in open(path)]
fields = {"time", "event", "address", "mac", "previous_mac", "vendor", "known"}
bad = [e for e in events if set(e) != fields]
if bad:
    sys.exit(f"json: fields {sorted(bad[0])}, expected {sorted(fields)}")
def one(event, host):
    found = [e for e in events if e["event"] == event and e["address"] == prefix + host]
    if len(found) != 1:
        sys.exit(f"json: {event} {host} {len(found)} times in {events}")
    return found[0]
checks = [(one("new", "11"), mac11, None, False), (one("changed", "7"), own7, new7, False),
          (one("flip-flop", "7"), new7, own7, True)]
for e, mac, previous, known in checks:
    if (e["mac"], e["previous_mac"], e["known"]) != (mac, previous, known):
        sys.exit(f"json: {e}, expected {mac} {previous} {known}")
conflict = one("conflict", "9")
if {conflict["mac"], conflict["previous_mac"]} != {"02:6c:76:00:00:09", "02:6c:76:01:01:09"}:
    sys.exit(f"json: conflict {conflict}")
PY
# What was heard is in the history: 11's MAC, which no scan saw.
"$lumvex" --history "${p}11" >"$work/history" 2>&1
grep -q "$mac11" "$work/history" || { echo "history of 11 without $mac11: $(cat "$work/history")"; fail=1; }

# 11 is gone now and 7 has NEW; a rescan every second sees 11 come back and go again.
watch_start interval --interval 1 --format tsv || exit 1
$LAB_SWITCH
awaits interval "$work/interval" "^[^	]*	new	${p}11	"
awaits interval "$work/interval" "^[^	]*	changed	${p}7	$own7	"
$LAB_SWITCH
awaits interval "$work/interval" "^[^	]*	gone	${p}11	$mac11	"
watch_stop interval

[ "$fail" = 0 ] && echo "--watch reported new, changed, flip-flop, conflict and gone, each once"
exit "$fail"
