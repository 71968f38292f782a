#!/bin/bash
# The program's real window inside a lab, on a virtual X display of its own, driven with
# xdotool and read back from screenshots.
#   scan:  type the address, search; the button looks disabled during the scan and enabled
#          after it; a second start makes no second window; every cell shows the lab's truth.
#   close: closing during the probes and during the name lookups ends the process at once.
# Usage (by "lab run", in the scanner namespace): window.sh LUMVEX scan|close
set -u
lumvex=$1
mode=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../processes.sh"
fail() {
    echo "FAIL: $*"
    [ -s "$work/lumvex.log" ] && sed 's/^/lumvex: /' "$work/lumvex.log"
    # The screenshots, for a look at what the window showed.
    [ -n "${LUMVEX_E2E_KEEP:-}" ] && cp "$work"/*.ppm "$LUMVEX_E2E_KEEP"/
    exit 1
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
await 100 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(cat "$work/display")
export QT_QPA_PLATFORM=xcb

# Starts the program and finds its window: app, window, X and Y (its top-left corner).
start() {
    start_window "$lumvex" "$work/lumvex.log" || fail "no window"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "${WIDTH}x${HEIGHT}" = 916x733 ] || fail "window is ${WIDTH}x${HEIGHT}"
    xdotool windowfocus --sync "$window"
}
shot() { import -window root -depth 8 "ppm:$work/$1.ppm"; }
# Window coordinates.
click_at() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; }
# Over the grid, where the pointer changes no control's look.
away() { xdotool mousemove $((X + 450)) $((Y + 700)); }
search_button_look() {
    shot button
    "$here/pixels.py" region "$work/button.ppm" $((X + 756)) $((Y + 29)) 106 43
}
search_button_looks() { [ "$(search_button_look)" = "$1" ]; }
type_address() {
    click_at 690 60
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 20 "$1"
    away
}
# Whether every cell of a shot has the fill it should: $2 "empty" (before any scan) or
# "truth" (orange exactly for the lab's hosts, light green for the rest, 255 light gray).
cells_show() {
    declare -A in_use=()
    for n in ${LAB_HOSTS//,/ }; do in_use[$n]=1; done
    local wrong=0 n rgb want cells
    cells=$("$here/pixels.py" cells "$work/$1.ppm" "$X" "$Y") || return 1
    while read -r n rgb; do
        if [ "$2" = empty ] || [ "$n" = 255 ]; then want=e8e8e8
        elif [ -n "${in_use[$n]:-}" ]; then want=ff8000
        else want=afffa2; fi
        [ "$rgb" = "$want" ] || { echo "cell $n is $rgb, not $want"; wrong=1; }
    done <<<"$cells"
    return $wrong
}
any_cell_in_use() {
    local cells
    shot probe && cells=$("$here/pixels.py" cells "$work/probe.ppm" "$X" "$Y") &&
        grep -q ' ff8000$' <<<"$cells"
}
# After a close: the process ends at once, without waiting for any worker, with status 0.
ends_cleanly() {
    local rc=0
    # The shell reaps its child as soon as the kernel is done with it.
    timeout 3 tail --pid="$app" -f /dev/null || fail "$1: the process did not end at once"
    wait "$app" || rc=$?
    [ "$rc" = 0 ] || fail "$1: exit status $rc"
}

search=(809 50) # btnSearch, in window coordinates
close_header=(888 50)
close_frame=(906 8)

case $mode in
scan)
    start
    shot start
    cells_show start empty || fail "the grid does not start light gray"
    type_address "$LAB_SCANNER_IP"
    enabled=$(search_button_look)
    click_at "${search[@]}"
    away
    [ "$(search_button_look)" != "$enabled" ] || fail "the search button looks enabled during the scan"

    timeout 10 "$lumvex" 2>>"$work/lumvex.log" || fail "a second start did not end by itself"
    windows=$(xdotool search --onlyvisible --name '^Lumvex ' | wc -l)
    [ "$windows" = 1 ] || fail "$windows windows after a second start"

    await 600 search_button_looks "$enabled" || fail "the scan did not end"
    shot end
    cells_show end truth || fail "the grid does not show the lab's hosts ${LAB_HOSTS}"
    click_at "${close_header[@]}"
    ends_cleanly "the header's close button"
    ;;
close)
    # While probing: the close click is queued behind the search click, so it is handled
    # while the probe workers wait for answers.
    host=${LAB_HOSTS%%,*}
    ip netns exec "${LAB_NS_PREFIX}h$host" ip neigh flush all
    start
    type_address "$LAB_SCANNER_IP"
    xdotool mousemove $((X + search[0])) $((Y + search[1])) click 1 \
        mousemove $((X + close_frame[0])) $((Y + close_frame[1])) click 1
    ends_cleanly "closing while probing"
    ip netns exec "${LAB_NS_PREFIX}h$host" ip -4 neigh show "$LAB_SCANNER_IP" | grep -q . ||
        fail "closing while probing: no probe was sent"

    # While naming: the resolver never answers, so every lookup takes its full time-out.
    start
    enabled=$(search_button_look)
    click_at "${search[@]}"
    away
    await 100 any_cell_in_use || fail "no probe result shown"
    [ "$(search_button_look)" != "$enabled" ] || fail "the names were done too soon"
    click_at "${close_frame[@]}"
    ends_cleanly "closing while naming"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
echo "PASS: window $mode"
