#!/usr/bin/env bash
# Inside a lab: lumvex-scan's answers that probe nothing: help, a bad option or format, and
# refused addresses, the empty one included, also for --check (exit 2, the refusal on stderr,
# nothing on stdout).
set -u
scan=$1
fail=0
expect() { # expected-status description command...
    local want=$1 what=$2 out err rc
    shift 2
    out=$("$@" 2>/tmp/lumvex-cli-err.$$); rc=$?
    err=$(cat /tmp/lumvex-cli-err.$$); rm -f /tmp/lumvex-cli-err.$$
    [ "$rc" = "$want" ] || { echo "$what: exit $rc, expected $want"; fail=1; }
    echo "$out|$err"
}
help=$(expect 0 "--help" "$scan" --help)
grep -q "usage: lumvex-scan" <<<"$help" || { echo "--help: no usage"; fail=1; }
expect 2 "unknown option" "$scan" --bogus >/dev/null
expect 2 "unknown format" "$scan" --format xml >/dev/null
expect 2 "format without a name" "$scan" --format >/dev/null
expect 2 "--check without an address" "$scan" --check >/dev/null
for address in 10.77.0.0 10.77.0.255; do
    result=$(expect 2 "--check '$address'" "$scan" --check "$address")
    grep -q "not a host address" <<<"${result#*|}" || { echo "--check '$address': no refusal"; fail=1; }
done
for address in 192.168.0 1.2.3.4.5 192.168.0.256 192.168.-1.5 192.168.0.a "" ; do
    result=$(expect 2 "address '$address'" "$scan" --no-names "$address")
    [ "${result%%|*}" = "" ] || { echo "address '$address': printed results"; fail=1; }
    grep -q "not an IPv4 address" <<<"${result#*|}" || { echo "address '$address': no refusal"; fail=1; }
done
[ "$fail" = 0 ] && echo "refusals and help as expected"
exit "$fail"
