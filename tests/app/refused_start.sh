#!/bin/bash
# The start on a refused platform, on an X display (run under xvfb-run): one message box and no
# other window, no named object made, and the program ends when the box is confirmed.
set -u
program=$1
. "$(dirname "$0")/../processes.sh"
fail() { echo "FAIL: $*"; exit 1; }

export QT_QPA_PLATFORM=xcb

"$program" & pid=$!
pids+=("$pid")
# xdotool reads its pattern and the window's title by its locale: a UTF-8 one, so that under
# LANG=C it still matches a title the program set right (it used to go out as UTF-8 bytes
# labelled Latin-1, which no UTF-8 reader matches).
box=$(LC_ALL=C.UTF-8 timeout 20 xdotool search --sync --onlyvisible --name '^실행 에러$') ||
    fail "no message box"
[ "$(xdotool search --onlyvisible --pid "$pid")" = "$box" ] || fail "a window besides the box"
timeout 20 xdotool windowfocus --sync "$box" key Return || fail "the box took no focus"
timeout 20 tail --pid="$pid" -f /dev/null || fail "the program did not end after OK"
wait "$pid" || fail "exit code $?"
pids=()
[ -z "$(ls -A "$work/run")" ] || fail "named objects made: $(ls -A "$work/run")"
echo "PASS"
