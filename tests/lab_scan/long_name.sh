#!/usr/bin/env bash
# Inside a lab: a reverse name longer than getnameinfo's usual buffer (1025 bytes) comes out
# whole; one past the 4096-byte limit gives the dotted address. The names come from the
# scanner's hosts file, the lab's own copy.
# Usage: long_name.sh LUMVEX_SCAN
set -euo pipefail
scan=$1
long=$(printf 'a%.0s' $(seq 3000))
too_long=$(printf 'b%.0s' $(seq 5000))
printf '%s5\t%s\n%s6\t%s\n' "$LAB_PREFIX" "$long" "$LAB_PREFIX" "$too_long" >>/etc/hosts
out=$("$scan")
fail=0
grep -qxF "$LAB_PREFIX"$'5\tin-use\t'"${LAB_MAC_PREFIX}05"$'\t'"$long"$'\tdns' <<<"$out" ||
  { echo "host 5: not its 3000-byte name"; fail=1; }
grep -qxF "$LAB_PREFIX"$'6\tin-use\t'"${LAB_MAC_PREFIX}06"$'\t'"${LAB_PREFIX}6"$'\taddress' <<<"$out" ||
  { echo "host 6: not its dotted address"; fail=1; }
[ "$fail" -eq 0 ] && echo "long names: whole up to the limit, dotted past it"
exit "$fail"
