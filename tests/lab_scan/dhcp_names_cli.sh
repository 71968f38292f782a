#!/usr/bin/env bash
# Inside a lab whose LAB_DHCLIENTS take their addresses with dhclient, sending a host name, and
# nothing else names them: an ordinary user's scan, beside a copy of the probe helper with
# cap_net_raw+p, hears a REQUEST through the helper and names each by it (SOURCE dhcp);
# dhclient asks every second, so a scan that heard none is run again, a bounded number of
# times. Where the helper cannot have its capability DHCP is not heard, and the scan says so:
# the same hosts keep their addresses.
# Usage: dhcp_names_cli.sh LUMVEX_SCAN LUMVEX_PROBE
set -euo pipefail
scan=$1
. "$(dirname "$0")/../processes.sh"
. "$(dirname "$0")/../unprivileged.sh"
. "$(dirname "$0")/../helper_user.sh"
helper_copies "$1" "$2"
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
  out=$("${helper_user[@]}" "$scan_copy")
  got=$(named "$out")
  if [ "$got" = "$expected" ]; then fail=0; break; fi
done
[ "$fail" -eq 0 ] || echo "after $attempt scans: $got, expected $expected"
# Only the clients are named by DHCP.
others=$(awk -F'\t' '$5 == "dhcp"' <<<"$out" | wc -l)
[ "$others" -eq "${#want[@]}" ] || { echo "$others hosts named by dhcp: $out"; fail=1; }

out=$("${unprivileged[@]}" "$scan" 2>"$work/err")
got=$(named "$out")
plain=$(for n in $(printf '%s\n' "${!want[@]}" | sort -n); do echo "$n $LAB_PREFIX$n address"; done)
[ "$got" = "$plain" ] || { echo "unprivileged: $got, expected $plain"; fail=1; }
said=$(grep -c "DHCP on the wire is not heard: it needs the probe helper's capability" "$work/err" || true)
[ "$said" -eq 1 ] || { echo "unprivileged: said $said times that DHCP is not heard:"; cat "$work/err"; fail=1; }

[ "$fail" -eq 0 ] && echo "named by DHCP after $attempt scan(s): ${want[*]}; unprivileged: none"
exit "$fail"
