#!/usr/bin/env bash
# Inside a lab with --flaky 9 and --new-mac 12=NEW: lumvex-scan --watch with its history on a
# small file system that fills up, in a mount namespace of this test's own. Every event is
# still printed; the history says once that it cannot be written and once that it is written
# again, with what was heard meanwhile.
# Usage: watch_full.sh LUMVEX_SCAN
set -u
[ -n "${WATCH_FULL_PRIVATE:-}" ] ||
    exec unshare --mount --propagation private -- env WATCH_FULL_PRIVATE=1 "$0" "$@"
lumvex=$1
. "$(dirname "$0")/../processes.sh"
. "$(dirname "$0")/../lab_scan/cli_checks.sh"
. "$(dirname "$0")/../lab_scan/watch_checks.sh"
ns=$LAB_NS_PREFIX
p=$LAB_PREFIX
mac9=$(lab_mac 9)
# Past the tracker's conflict window (4 s), so that another MAC is a change, not a conflict.
past_window() { sleep 4.5; }

mkdir "$XDG_STATE_HOME"
mount -t tmpfs -o size=1m tmpfs "$XDG_STATE_HOME" || exit 1
trap 'cleanup; umount "$XDG_STATE_HOME"; rm -rf "$work"' EXIT
$LAB_SWITCH # 9 goes, 12 takes NEW: what the scan finds
"$lumvex" --no-names >/dev/null 2>"$work/err" || { cat "$work/err"; exit 1; }
# Folds the run's log back: a log already there would give the writes the room they need.
"$lumvex" --history >/dev/null || exit 1
watch_start full --format tsv || exit 1
past_window # from the scan's sighting of 12's NEW
dd if=/dev/zero of="$XDG_STATE_HOME/filler" bs=4k 2>/dev/null
$LAB_SWITCH # 9 comes back, 12 has its own MAC again
speak "${ns}h9"
speak "${ns}h12"
awaits full "$work/full" "	new	${p}9	"
awaits full "$work/full" "	changed	${p}12	"
awaits full "$work/full.err" "^lumvex-scan: history: " || exit 1
for _ in 1 2; do # 12 flips back and forth: each a write that fails
    past_window
    $LAB_SWITCH
    speak "${ns}h12"
done
awaits full "$work/full" "	flip-flop	${p}12	"
sleep 1 # time for the failed write to show
count=$(grep -c "^lumvex-scan: history:" "$work/full.err")
[ "$count" = 1 ] || { echo "the failing history said $count times: $(cat "$work/full.err")"; fail=1; }

rm "$XDG_STATE_HOME/filler"
past_window
$LAB_SWITCH
speak "${ns}h12"
awaits full "$work/full.err" "^lumvex-scan: history: written again, with the [0-9]+ sightings"
sleep 1
watch_stop full
count=$(grep -c "^lumvex-scan: history:" "$work/full.err")
[ "$count" = 2 ] || { echo "the history said $count lines: $(cat "$work/full.err")"; fail=1; }
events=$(grep -cE "	(new|changed|flip-flop)	" "$work/full")
[ "$events" -ge 4 ] || { echo "$events events printed: $(cat "$work/full")"; fail=1; }
"$lumvex" --history "${p}9" >"$work/history" 2>&1
grep -q "$mac9" "$work/history" || { echo "9 heard on the full disk not kept: $(cat "$work/history")"; fail=1; }

[ "$fail" = 0 ] && echo "PASS: a full disk under --watch said once each way, every event printed and kept"
exit "$fail"
