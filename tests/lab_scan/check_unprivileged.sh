#!/usr/bin/env bash
# Inside a lab, as an unprivileged user: --check works only on the fast method, so it says that
# it needs the capability and exits 1, without a result line, even for a live address.
set -u
scan=$1 address=$LAB_PREFIX$2
err=$(mktemp)
trap 'rm -f "$err"' EXIT
out=$("$(dirname "$0")/../as_nobody.sh" "$scan" --check "$address" 2>"$err"); rc=$?
fail=0
[ "$rc" = 1 ] || { echo "--check $address without the capability: exit $rc, expected 1"; fail=1; }
[ -z "$out" ] || { echo "--check $address without the capability printed: $out"; fail=1; }
grep -q "needs the fast method (CAP_NET_RAW)" "$err" ||
    { echo "--check $address without the capability: no word of it: $(cat "$err")"; fail=1; }
[ "$fail" = 0 ] && echo "--check without the capability: exit 1 and the reason"
exit "$fail"
