#!/usr/bin/env bash
# Inside a lab: every spelling of the lab's network that the address check accepts (leading
# zeros, hex, signs, a blank, an empty piece) scans and reports that network, in dotted
# decimal, and finds exactly the lab's hosts in use; --check and --history read the same
# spellings as the same host (leading zeros are decimal, never octal).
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
# Host 12 is in use: 012 is twelve, not octal ten (which is free).
out=$("$scan" --check "$a.$b.$c.012" 2>&1); rc=$?
[ "$rc" = 3 ] || { echo "--check $a.$b.$c.012: exit $rc, expected 3 (host 12 in use): $out"; fail=1; }
grep -q "^$LAB_PREFIX""12	in-use	" <<<"$out" || { echo "--check 012 did not report ${LAB_PREFIX}12: $out"; fail=1; }
out=$("$scan" --history "0$a.0$b.00$c.005" 2>&1); rc=$?
[ "$rc" = 0 ] || { echo "--history with leading zeros: exit $rc: $out"; fail=1; }
grep -q "^${LAB_PREFIX}5	" <<<"$out" || { echo "--history with leading zeros did not show ${LAB_PREFIX}5: $out"; fail=1; }
[ "$fail" = 0 ] && echo "every spelling scanned $LAB_PREFIX and found ${LAB_HOSTS}"
exit "$fail"
