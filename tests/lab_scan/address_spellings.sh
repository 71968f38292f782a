#!/usr/bin/env bash
# Inside a lab: every spelling of the lab's network that the address check accepts (leading
# zeros, hex, signs, a blank, an empty piece) scans and reports that network, in dotted
# decimal, and finds exactly the lab's hosts in use.
# Usage: address_spellings.sh LUMVEX_SCAN
set -u
scan=$1
IFS=. read -r a b c _ <<<"$LAB_PREFIX"
want=$(for n in ${LAB_HOSTS//,/ }; do echo "$LAB_PREFIX$n"; done | sort)
fail=0
for address in "0$a.0$b.00$c.005" "x$(printf %x "$a").\$$(printf %02x "$b").$c.5" \
    "+$a.0X$(printf %X "$b").+$c.5" "$a. $b..$c.5" "$(printf '0%.0s' $(seq 1000))$a.$b.$c.5"; do
    out=$("$scan" --no-names "$address" 2>/dev/null); rc=$?
    [ "$rc" = 0 ] || { echo "'${address:0:40}': exit $rc, expected 0"; fail=1; }
    got=$(cut -f1 <<<"$out" | sort)
    [ "$got" = "$want" ] || { echo "'${address:0:40}': in use $(echo $got), expected $(echo $want)"; fail=1; }
done
[ "$fail" = 0 ] && echo "every spelling scanned $LAB_PREFIX and found ${LAB_HOSTS}"
exit "$fail"
