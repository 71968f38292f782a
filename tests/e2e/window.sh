#!/bin/bash
# The program's real window inside a lab, on a virtual X display of its own, driven with
# xdotool and read back from screenshots.
#   scan:  type the address, search; the button looks disabled during the scan and enabled
#          after it; a second start makes no second window; every cell shows the lab's truth.
#   close: closing during the probes and during the name lookups ends the process at once.
#   memory: two scans with a lab switch between them; the host gone since the first is paler,
#           the conflict host has its red corner, and its click report a red line.
# Usage (by "lab run", in the scanner namespace): window.sh LUMVEX scan|close|memory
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
    "$lumvex" 2>>"$work/lumvex.log" &
    app=$!
    pids+=("$app")
    window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$app" | head -1)
    [ -n "$window" ] || fail "no window"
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
memory)
    # Lab: --flaky GONE and --twin CONFLICT among the hosts.
    gone=$LAB_FLAKY conflict=${LAB_TWINS%%=*}
    export XDG_STATE_HOME=$work/state
    runs_recorded() { "$(dirname "$lumvex")/lumvex-scan" --history | grep -q $'\t'"$1 runs"$'\t'; }
    start
    type_address "$LAB_SCANNER_IP"
    enabled=$(search_button_look)
    click_at "${search[@]}"
    away
    await 600 search_button_looks "$enabled" || fail "the first scan did not end"
    await 100 runs_recorded 1 || fail "the first scan was not recorded"
    $LAB_SWITCH
    click_at "${search[@]}"
    away
    await 600 search_button_looks "$enabled" || fail "the second scan did not end"
    # The history answers on its own; its notes repaint the grid.
    paler_shown() {
        shot second && cells=$("$here/pixels.py" cells "$work/second.ppm" "$X" "$Y") &&
            grep -qx "$gone d7ffd0" <<<"$cells"
    }
    await 50 paler_shown || fail "gone host $gone: $(grep "^$gone " <<<"$cells")"
    corners=$("$here/pixels.py" corners "$work/second.ppm" "$X" "$Y")
    [ "$(grep -c ' d7ffd0$' <<<"$cells")" = 1 ] || fail "more than one paler cell"
    grep -qx "$conflict ff8000" <<<"$cells" || fail "conflict host $conflict is not in use"
    grep -qx "$conflict ff0000" <<<"$corners" || fail "no red corner on host $conflict"
    [ "$(grep -c ' ff0000$' <<<"$corners")" = 1 ] || fail "more than one red corner"
    console_red() {
        shot console
        "$here/pixels.py" count "$work/console.ppm" "$X" $((Y + 81)) 916 90 ff0000
    }
    cell_centre() { echo $(($1 * 61 - 61 + 30)) $((171 + 16)); } # hosts of the first row
    click_at $(cell_centre 1)
    away
    [ "$(console_red)" = 0 ] || fail "a red line for host 1"
    click_at $(cell_centre "$conflict")
    away
    [ "$(console_red)" -gt 0 ] || fail "no red conflict line in the report of host $conflict"
    click_at "${close_header[@]}"
    ends_cleanly "the header's close button"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
echo "PASS: window $mode"
