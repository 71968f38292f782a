#!/bin/bash
# Real processes of the program on an X display (run under xvfb-run): two starts at once give
# exactly one window, and a later start brings that window to the top and ends by itself.
set -u
lumvex=$1
. "$(dirname "$0")/../processes.sh"
fail() { echo "FAIL: $*"; exit 1; }
# Whether window $1 lies above window $2; xwininfo lists the root's children from the top.
above() {
    xwininfo -root -children |
        awk -v high="$(printf '0x%x' "$1")" -v low="$(printf '0x%x' "$2")" \
            '$1 == high { h = NR } $1 == low { l = NR } END { exit !(h && l && h < l) }'
}

export QT_QPA_PLATFORM=xcb
mkdir -m 700 "$work/other-session"

"$lumvex" & a=$!
"$lumvex" & b=$!
pids+=("$a" "$b")
sleep 20 & timer=$!
pids+=("$timer")
wait -n -p ended "$a" "$b" "$timer" || fail "the start that lost did not end cleanly"
[ "$ended" != "$timer" ] || fail "neither start ended within 20 s"
if kill -0 "$a" 2>/dev/null; then first=$a; else first=$b; fi
kill -0 "$first" 2>/dev/null || fail "both starts ended"

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Lumvex ') || fail "no window"
[ "$(wc -w <<<"$window")" = 1 ] || fail "windows of two starts: $window"
[ "$(xdotool search --onlyvisible --pid "$first")" = "$window" ] || fail "window is not the first's"

# A window of another session lies on top. (Focus is not checked: without a window manager the
# X server drops a focus request stamped with the client's last event time.)
XDG_RUNTIME_DIR=$work/other-session "$lumvex" & other=$!
pids+=("$other")
other_window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$other") ||
    fail "no other window"
xdotool windowraise "$other_window"
await 100 above "$other_window" "$window" || fail "other window not on top"

timeout 20 "$lumvex" || fail "the later start did not end by itself"
await 100 above "$window" "$other_window" || fail "first window not brought to the top"
[ "$(xdotool search --onlyvisible --name '^Lumvex ' | wc -l)" = 2 ] || fail "a window too many"
echo "PASS"
