#!/usr/bin/env bash
# Inside a lab: results that cannot be written (a full device) make lumvex-scan fail with a
# message, never end as a successful run.
# Usage: unwritable_output.sh LUMVEX_SCAN
set -u
scan=$1
err=$("$scan" --all --no-names 2>&1 >/dev/full); rc=$?
fail=0
[ "$rc" = 1 ] || { echo "exit $rc with its output on /dev/full, expected 1"; fail=1; }
grep -q "could not be written" <<<"$err" || { echo "no message on stderr: $err"; fail=1; }
[ "$fail" = 0 ] && echo "output on /dev/full: exit 1 and a message"
exit "$fail"
