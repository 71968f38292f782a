#!/usr/bin/env bash
# Inside a lab whose LAB_DHCLIENTS take their addresses with dhclient, sending a host name, and
# nothing else names them: the fast path hears a REQUEST during a scan and names each by it
# (SOURCE dhcp); dhclient asks every second, so a scan that heard none is run again, a bounded
# number of times. The unprivileged path hears nothing of DHCP: the same hosts keep their
# addresses.
# Usage: dhcp_names_cli.sh LUMVEX_SCAN
set -euo pipefail
scan=$1
. "$(dirname "$0")/../unprivileged.sh"
declare -A want=()
while IFS='=' read -r n name; do [ -n "$n" ] && want[$n]=$name; done <<<"$LAB_DHCLIENTS"
((${#want[@]})) || { echo "run with --dhclient"; exit 2; }

# The NAME and SOURCE of each DHCP client in output $1, one "N NAME SOURCE" line each.
named() {
  local n
  for n in $(printf '%s\n' "${!want[@]}" | sort -n); do
    awk -F'\t' -v a="$LAB_PREFIX$n" -v n="$n" '$1 == a {print n, $4, $5}' <<<"$1"
  done
}
expected=$(for n in $(printf '%s\n' "${!want[@]}" | sort -n); do echo "$n ${want[$n]} dhcp"; done)

fail=1
for attempt in 1 2 3 4 5 6 7 8; do
  out=$("$scan")
  got=$(named "$out")
  if [ "$got" = "$expected" ]; then fail=0; break; fi
done
[ "$fail" -eq 0 ] || echo "after $attempt scans: $got, expected $expected"
# Only the clients are named by DHCP.
others=$(awk -F'\t' '$5 == "dhcp"' <<<"$out" | wc -l)
[ "$others" -eq "${#want[@]}" ] || { echo "$others hosts named by dhcp: $out"; fail=1; }

out=$("${unprivileged[@]}" "$scan" 2>/dev/null)
got=$(named "$out")
plain=$(for n in $(printf '%s\n' "${!want[@]}" | sort -n); do echo "$n $LAB_PREFIX$n address"; done)
[ "$got" = "$plain" ] || { echo "unprivileged: $got, expected $plain"; fail=1; }

[ "$fail" -eq 0 ] && echo "named by DHCP after $attempt scan(s): ${want[*]}; unprivileged: none"
exit "$fail"
