#!/usr/bin/env bash
# Inside a lab: output that cannot be written (a full device) makes lumvex-scan fail with a
# message, never end as a successful run: a scan's results and the history's listings alike.
# Usage: unwritable_output.sh LUMVEX_SCAN
set -u
scan=$1
fail=0
# Exit 1 and a message on /dev/full; the same command on /dev/null succeeds, so the failure is
# the output's.
unwritable() {
    local err rc
    err=$("$scan" "$@" 2>&1 >/dev/full); rc=$?
    [ "$rc" = 1 ] || { echo "$*: exit $rc with its output on /dev/full, expected 1"; fail=1; }
    grep -q "could not be written" <<<"$err" || { echo "$*: no message on stderr: $err"; fail=1; }
    "$scan" "$@" >/dev/null 2>&1 || { echo "$*: fails with its output on /dev/null too"; fail=1; }
}
unwritable --all --no-names
# The scan has recorded the lab's /24, so both listings have lines to print.
unwritable --history
unwritable --history "${LAB_PREFIX}5"
[ "$fail" = 0 ] && echo "output on /dev/full: exit 1 and a message, for a scan and the history"
exit "$fail"
