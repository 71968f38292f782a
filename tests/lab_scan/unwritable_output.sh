#!/usr/bin/env bash
# Inside a lab: output that cannot be written (a full device) makes lumvex-scan fail with a
# message, never end as a successful run: a scan's results, the history's listings, --check's
# answer (in use or free), the help and the version alike.
# Usage: unwritable_output.sh LUMVEX_SCAN
set -u
scan=$1
fail=0
# unwritable STATUS ARGS...: exit 1 and a message on /dev/full; the same command on /dev/null
# ends with STATUS, so the failure is the output's.
unwritable() {
    local want=$1 err rc
    shift
    err=$("$scan" "$@" 2>&1 >/dev/full); rc=$?
    [ "$rc" = 1 ] || { echo "$*: exit $rc with its output on /dev/full, expected 1"; fail=1; }
    grep -q "could not be written" <<<"$err" || { echo "$*: no message on stderr: $err"; fail=1; }
    "$scan" "$@" >/dev/null 2>&1; rc=$?
    [ "$rc" = "$want" ] || { echo "$*: exit $rc with its output on /dev/null, expected $want"; fail=1; }
}
unwritable 0 --all --no-names
# The scan has recorded the lab's /24, so both listings have lines to print.
unwritable 0 --history
unwritable 0 --history "${LAB_PREFIX}5"
unwritable 3 --check "${LAB_PREFIX}5"
unwritable 0 --check "${LAB_PREFIX}9"
for option in --help -h --version -V; do unwritable 0 "$option"; done
[ "$fail" = 0 ] && echo "output on /dev/full: exit 1 and a message, for a scan, the history, --check, help and version"
exit "$fail"
