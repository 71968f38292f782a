#!/bin/bash
# Real processes of the program on an X display (run under xvfb-run): a main window that
# another X client destroys (no window manager stops it) ends the program as a close does,
# and frees the single-instance lock, so the next start gets a window again. A killed X
# connection ends it too.
set -u
lumvex=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../processes.sh"
fail() { echo "FAIL: $*"; [ -s "$work/log" ] && sed 's/^/lumvex: /' "$work/log"; exit 1; }
export QT_QPA_PLATFORM=xcb

start() { start_window "$lumvex" "$work/log" || fail "$1: no window"; }
# The process ends within 5 s; its exit status in rc.
ends() {
    timeout 5 tail --pid="$app" -f /dev/null || fail "$1: still running without its window"
    rc=0
    wait "$app" || rc=$?
}

start "first start"
"$here/destroy_window.py" "$window" || fail "could not destroy the window"
ends "destroyed window"
[ "$rc" = 0 ] || fail "destroyed window: exit status $rc, expected 0 as for a close"

start "start after a destroyed window"
xdotool windowkill "$window"
ends "killed connection"

start "start after a killed connection"
echo "PASS"
