#!/usr/bin/env bash
# Inside a wide lab with a --upnp-crowd of more devices than descriptions fetched at once, each
# slow to serve: one scan of PREFIX names at least PERCENT % of them by UPnP, within the
# product's own window for device names, fetches no device's description twice and never has
# more than MOST fetches under way.
# Usage: upnp_crowd.sh LUMVEX_SCAN PREFIX PERCENT MOST
set -euo pipefail
scan=$1 prefix=$2 percent=$3 most=$4
export XDG_STATE_HOME
XDG_STATE_HOME=$(mktemp -d)
trap 'rm -rf "$XDG_STATE_HOME"' EXIT
: >"$LAB_UPNP_GETS"
: >"$LAB_UPNP_CROWD_OPEN"
out=$("$scan" "$prefix")
devices=$(wc -l <"$LAB_UPNP_FILE")
named=$(awk -F'\t' '$5 == "upnp"' <<<"$out" | wc -l)
fetched=$(wc -l <"$LAB_UPNP_GETS")
twice=$(cut -d' ' -f1 "$LAB_UPNP_GETS" | sort | uniq -d | wc -l)
held=$(sort -n "$LAB_UPNP_CROWD_OPEN" | tail -1)
echo "named by UPnP: $named of $devices; descriptions fetched: $fetched, $twice devices twice," \
  "at most ${held:-0} at once"
fail=0
((named * 100 >= devices * percent)) || { echo "expected at least $percent % named"; fail=1; }
((twice == 0)) || { echo "a device's description was fetched twice"; fail=1; }
((${held:-0} <= most)) || { echo "more than $most fetches under way"; fail=1; }
# A name is only ever read from the device's own description.
wrong=$(awk -F'\t' '$5 == "upnp" && $4 != "Device " substr($1, 7)' <<<"$out" | head -3)
[[ -z $wrong ]] || { echo "wrong names: $wrong"; fail=1; }
exit "$fail"
