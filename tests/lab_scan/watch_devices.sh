#!/usr/bin/env bash
# Inside a lab with hosts 1, 5 and --flaky 11: --watch-list with a grace of 3 s. Host 5 stays
# silent, yet answers the probe at each grace's end (one request to its MAC alone, no broadcast:
# the lab's recorder counts them): never offline. Host 11 answers it too until
# it goes away (lab switch): then one offline, once a grace has passed, and one online when it is
# back and speaks. The metrics give each listed device's up and last seen, and no other's, and
# pass promtool.
# Usage: watch_devices.sh LUMVEX_SCAN
set -u
lumvex=$1
. "$(dirname "$0")/../processes.sh"
. "$(dirname "$0")/../recorder.sh"
. "$(dirname "$0")/cli_checks.sh"
. "$(dirname "$0")/watch_checks.sh"
grace=3
cat >"$work/devices.list" <<EOF2
# the lab's devices
$(lab_mac 11) flaky one grace=$grace
${LAB_PREFIX}5 grace=$grace
EOF2
watch_start devices --rate 2000 --watch-list "$work/devices.list" --metrics-file "$work/devices.prom" || exit 1
# Past a grace and its probes: both answered, nothing said.
record_start grace || fail=1
sleep $((grace + 1))
record_stop grace
requests=$(record_field grace requests) broadcast=$(record_field grace broadcast)
[ "${requests:-0}" -ge 2 ] && [ "$broadcast" = 0 ] ||
    { echo "the probes at the grace's end: $requests requests, $broadcast broadcast"; fail=1; }
$LAB_SWITCH # 11 goes away
awaits devices "$work/devices" "	offline	${LAB_PREFIX}11	$(lab_mac 11)	" 15
# Said a grace after it was last heard, not sooner (the line's time is in whole seconds).
said=$(date -d "$(grep "	offline	" "$work/devices" | cut -f1)" +%s)
heard=$(sed -n 's/^lumvex_device_last_seen_timestamp_seconds{.*name="flaky one".*} //p' "$work/devices.prom")
[ -n "$heard" ] && awk -v heard="$heard" -v said="$said" -v grace="$grace" 'BEGIN { exit !(said + 1 - heard >= grace) }' ||
    { echo "offline at $said, last heard at '$heard': within the grace"; fail=1; }
# The file is written after the event's line: waited for, not read at once.
awaits devices "$work/devices.prom" '^lumvex_device_up\{.*name="flaky one".*\} 0$' 5
$LAB_SWITCH # 11 is back
speak "${LAB_NS_PREFIX}h11"
awaits devices "$work/devices" "	online	${LAB_PREFIX}11	$(lab_mac 11)	"
awaits devices "$work/devices.prom" '^lumvex_device_up\{.*name="flaky one".*\} 1$' 5
watch_stop devices
for event in offline online; do
    count=$(grep -c "	$event	" "$work/devices")
    [ "$count" = 1 ] || { echo "$count $event events: $(cat "$work/devices")"; fail=1; }
done
grep -q "	${LAB_PREFIX}5	" "$work/devices" && { echo "host 5 had events: $(cat "$work/devices")"; fail=1; }
series=$(grep -c '^lumvex_device_up{' "$work/devices.prom")
[ "$series" = 2 ] || { echo "$series device series: $(grep lumvex_device "$work/devices.prom")"; fail=1; }
grep -q "^lumvex_device_last_seen_timestamp_seconds{.*mac=\"$(lab_mac 5)\",name=\"${LAB_PREFIX}5\".*} [0-9.e+]*$" \
    "$work/devices.prom" || { echo "no last seen of host 5: $(grep lumvex_device "$work/devices.prom")"; fail=1; }
promtool check metrics <"$work/devices.prom" >"$work/promtool" 2>&1 ||
    { echo "promtool: $(cat "$work/promtool")"; fail=1; }
[ "$fail" = 0 ] && echo "one offline and one online for the absence, nothing for the silent host"
exit "$fail"
