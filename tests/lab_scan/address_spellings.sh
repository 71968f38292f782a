#!/usr/bin/env bash
# Inside a lab: the lab's network in dotted decimal with leading zeros (a thousand of them too)
# scans and reports that network and finds exactly the lab's hosts in use; what the window's
# address box also takes but strict dotted decimal does not (hex, signs, a blank, an empty
# piece, a dot at either end) is refused, exit 2, nothing probed; --check and --history read
# leading zeros as the scan does (decimal, never octal).
# Usage: address_spellings.sh LUMVEX_SCAN
set -u
scan=$1
IFS=. read -r a b c _ <<<"$LAB_PREFIX"
want=$(for n in ${LAB_HOSTS//,/ }; do echo "$LAB_PREFIX$n"; done | sort)
fail=0
for address in "0$a.0$b.00$c.005" "$(printf '0%.0s' $(seq 1000))$a.$b.$c.5"; do
    out=$("$scan" --no-names "$address" 2>/dev/null); rc=$?
    [ "$rc" = 0 ] || { echo "'${address:0:40}': exit $rc, expected 0"; fail=1; }
    got=$(cut -f1 <<<"$out" | sort)
    [ "$got" = "$want" ] || { echo "'${address:0:40}': in use $(echo $got), expected $(echo $want)"; fail=1; }
done
for address in "$a.$b..$c.5" ".$a.$b.$c.5" "$a.$b.$c.5." "$a. $b.$c.5" "+$a.$b.$c.5" \
    "$a.$b.$c.\$05" "$a.$b.$c.0x05" "x$(printf %x "$a").$b.$c.5"; do
    for mode in --no-names --check --history; do
        out=$("$scan" "$mode" "$address" 2>&1 >/dev/null); rc=$?
        [ "$rc" = 2 ] || { echo "$mode '$address': exit $rc, expected 2: $out"; fail=1; }
        grep -qF "not an IPv4 address: $address" <<<"$out" ||
            { echo "$mode '$address': no refusal: $out"; fail=1; }
    done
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
