#!/usr/bin/env bash
# Inside a lab whose UPnP devices LIST_WITHIN name themselves within the first 64 KiB of their
# reply and LIST_BEYOND only past it: the first are named, the others are their dotted address.
# Usage: upnp_bounds.sh LUMVEX_SCAN LIST_WITHIN LIST_BEYOND
set -euo pipefail
scan=$1 within=$2 beyond=$3
out=$("$scan")
declare -A upnp=()
while IFS='=' read -r n name; do [ -n "$n" ] && upnp[$n]=$name; done <"$LAB_UPNP_FILE"
fail=0
check() {
  local n=$1 want=$2 from=$3 got
  got=$(awk -F'\t' -v a="$LAB_PREFIX$n" '$1 == a {print $4 "\t" $5}' <<<"$out")
  [ "$got" = "$want"$'\t'"$from" ] || { echo "$LAB_PREFIX$n: '$got', expected '$want' from $from"; fail=1; }
}
for n in ${within//,/ }; do check "$n" "${upnp[$n]}" upnp; done
for n in ${beyond//,/ }; do check "$n" "$LAB_PREFIX$n" address; done
[ "$fail" -eq 0 ] && echo "named within 64 KiB: $within; beyond it: none of $beyond"
exit "$fail"
