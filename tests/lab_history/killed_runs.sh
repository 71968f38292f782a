#!/usr/bin/env bash
# Inside a lab: lumvex-scan killed with SIGKILL at moments spread over its run, the end (where
# it writes) included, never damages the history: every run that finished is there (and a killed
# one only if the kill came after its commit), the first one's record is intact, and no file
# was set aside.
# Usage: killed_runs.sh LUMVEX_SCAN
set -uo pipefail
scan=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../processes.sh"
history=$XDG_STATE_HOME/lumvex/history.sqlite3

"$scan" --no-names >/dev/null 2>&1 || { echo "FAIL: the first run"; exit 1; }
before=$("$scan" --history "${LAB_PREFIX}1")
finished=1
# A run takes about two thirds of a second; the write comes at its very end.
for delay in 0.2 0.5 0.6 0.65 0.7 0.75 0.8 0.85 0.9 1.0; do
  "$scan" --no-names >/dev/null 2>&1 &
  pid=$!
  sleep "$delay"
  signal_children KILL "$pid"
  wait "$pid" 2>/dev/null
  [ $? = 137 ] || finished=$((finished + 1))
done

fail=0
out=$("$scan" --history 2>&1)
runs=$(grep -o $'\t''[0-9]* runs'$'\t' <<<"$out" | grep -o '[0-9]*')
[ -n "$runs" ] && [ "$runs" -ge "$finished" ] && [ "$runs" -le 11 ] ||
  { echo "FAIL: $finished to 11 runs expected: $out"; fail=1; }
! grep -q "damaged\|foreign" <<<"$out" || { echo "FAIL: set aside: $out"; fail=1; }
ls "$history".* 2>/dev/null | grep -q 'damaged\|foreign' && { echo "FAIL: a file was set aside"; fail=1; }
after=$("$scan" --history "${LAB_PREFIX}1")
# The MAC and when it was first seen.
first=$(grep $'\tmac\t' <<<"$before" | cut -f3-5)
[ -n "$first" ] && grep $'\tmac\t' <<<"$after" | cut -f3-5 | grep -qxF "$first" ||
  { echo "FAIL: the first record changed: $before / $after"; fail=1; }
[ "$fail" = 0 ] &&
  echo "PASS: $((10 - finished + 1)) of 10 runs killed, $finished finished, $runs recorded, nothing lost"
exit "$fail"
