#!/usr/bin/env bash
# Inside a lab with --flaky 11: the watch unit's ExecStart line, run by hand as systemd would run
# it: the instance the lab's interface, the options from the environment file's variable split
# at spaces, a user of the dynamic range with CAP_NET_RAW ambient and bounding alone, no new
# privileges, the state directory as XDG_STATE_HOME. The program takes the fast path and every
# ARP packet, hears DHCP through the probe helper, reports host 11 appearing, keeps its history
# there and ends 0 on SIGTERM; the --exec hook it runs for the event holds none of its
# capabilities.
# Usage: watch_service.sh LUMVEX_SCAN UNIT_FILE
set -u
lumvex=$1 unit=$2
# The state directory is reached by the user: in the lab's own folder, not below the tests'
# history folder, which is root's alone.
state=$LAB_STATE/lumvex-watch-service
rm -rf "$state" && mkdir -p "$state" && chown 61874:61874 "$state" && chmod 700 "$state"
. "$(dirname "$0")/../processes.sh"
. "$(dirname "$0")/cli_checks.sh"
. "$(dirname "$0")/watch_checks.sh"

# A hook of the user's, which notes the capabilities it was given.
cat >"$state/hook" <<EOF2
#!/bin/sh
grep '^Cap' /proc/self/status >"$state/hook-caps.\$\$"
EOF2
chmod 755 "$state/hook"

exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
LUMVEX_WATCH_OPTIONS="--no-names --format json --exec $state/hook"
line=${exec_start//%i/$LAB_SCANNER_IFACE}
line=${line//\$LUMVEX_WATCH_OPTIONS/$LUMVEX_WATCH_OPTIONS}
read -ra words <<<"$line"
[ "$(basename "${words[0]}")" = lumvex-scan ] || { echo "ExecStart runs ${words[0]}"; exit 1; }
words[0]=$lumvex

$LAB_SWITCH # 11 goes before the scan
setpriv --reuid=61874 --regid=61874 --clear-groups --inh-caps=-all,+net_raw \
    --ambient-caps=-all,+net_raw --bounding-set=-all,+net_raw --no-new-privs -- \
    env -i PATH=/usr/bin:/bin XDG_STATE_HOME="$state" "${words[@]}" >"$work/unit" 2>"$work/unit.err" &
watch_pids[unit]=$!
pids+=("$!")
awaits unit "$work/unit.err" '^lumvex-scan: watching ' 30 || exit 1
grep -q "fast method" "$work/unit.err" || { echo "not the fast path: $(cat "$work/unit.err")"; fail=1; }
grep -q "every ARP packet" "$work/unit.err" || { echo "not every packet: $(cat "$work/unit.err")"; fail=1; }
# The probe helper it starts for DHCP inherits the ambient capability.
! grep -q "DHCP on the wire is not heard" "$work/unit.err" || { echo "no DHCP: $(cat "$work/unit.err")"; fail=1; }
$LAB_SWITCH
speak "${LAB_NS_PREFIX}h11"
awaits unit "$work/unit" "\"event\":\"new\",\"address\":\"${LAB_PREFIX}11\""
watch_stop unit
[ -s "$state/lumvex/history.sqlite3" ] || { echo "no history in the state directory"; fail=1; }
# The event's hook ran without the watch's capability.
caps=$(cat "$state"/hook-caps.* 2>/dev/null)
grep -q '^CapBnd' <<<"$caps" && ! grep -E '^Cap(Inh|Prm|Eff|Amb):' <<<"$caps" | grep -qv '0000000000000000$' ||
    { echo "the hook's capabilities: $caps"; fail=1; }
rm -rf "$state"
[ "$fail" = 0 ] && echo "the unit's command line watched with the ambient capability alone"
exit "$fail"
