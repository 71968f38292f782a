#!/bin/bash
# The real window on screens it does not fit at their ratio, one virtual X server for each
# size (the screens of one server share a name, and Qt files a ratio under the name): each start finds the whole window on its screen, drawn at the largest ratio
# of 1, 1.25, 1.5, 1.75 and 2 that fits; a window moved and closed comes back where it was on a
# screen of that size, and a remembered place where it would not fit is not taken.
# Usage (by "lab run", in the scanner namespace): screens.sh LUMVEX
set -u
lumvex=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../processes.sh"
fail() {
    echo "FAIL: $*"
    [ -s "$work/lumvex.log" ] && sed 's/^/lumvex: /' "$work/lumvex.log"
    exit 1
}
displays=()
for size in 1920x1080 2560x1440 1600x1200; do
    start_x -noreset -nolisten tcp -screen 0 "${size}x24" ||
        fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    displays+=("$display")
done
export QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME=$work/config
settings=$XDG_CONFIG_HOME/lumvex/Lumvex.ini

# Starts the program on server $1 (0, 1, 2) with the environment $2... and reads its geometry.
start_on() {
    local screen=$1
    shift
    export DISPLAY=${displays[$screen]}
    env "$@" "$lumvex" 2>>"$work/lumvex.log" &
    app=$!
    pids+=("$app")
    window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$app" | head -1)
    [ -n "$window" ] || fail "no window on screen $screen"
    eval "$(xdotool getwindowgeometry --shell "$window")"
}
# The window lies whole on a screen of $1 x $2 and is the design's 922 x 739 at ratio $3.
whole_at() {
    local w h
    w=$(awk -v r="$3" 'BEGIN { printf "%d", 922 * r + 0.5 }')
    h=$(awk -v r="$3" 'BEGIN { printf "%d", 739 * r + 0.5 }')
    [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le "$1" ] && [ $((Y + HEIGHT)) -le "$2" ] ||
        fail "screen $1x$2 at $3: the window at $X,$Y of ${WIDTH}x$HEIGHT is not whole on it"
    [ $((WIDTH - w)) -ge -1 ] && [ $((WIDTH - w)) -le 1 ] && [ $((HEIGHT - h)) -ge -1 ] &&
        [ $((HEIGHT - h)) -le 1 ] || fail "screen $1x$2: the window is ${WIDTH}x$HEIGHT, not ${w}x$h"
}
close_window() {
    # The frame's close button, 8 window pixels below and 906 right of the client's corner.
    xdotool mousemove $((X + $(awk -v r="$1" 'BEGIN { printf "%d", 909 * r }'))) \
        $((Y + $(awk -v r="$1" 'BEGIN { printf "%d", 11 * r }'))) click 1
    timeout 10 tail --pid="$app" -f /dev/null || fail "the window did not close"
    wait "$app"
}

# screen, its size, the environment, the ratio the window draws at
while read -r screen size env ratio; do
    start_on "$screen" $env
    whole_at "${size%x*}" "${size#*x}" "$ratio"
    close_window "$ratio"
done <<'CASES'
0 1920x1080 QT_SCALE_FACTOR=1.5 1.25
1 2560x1440 QT_SCALE_FACTOR=2 1.75
2 1600x1200 QT_SCALE_FACTOR=2 1.5
2 1600x1200 QT_SCREEN_SCALE_FACTORS=2 1.5
0 1920x1080 QT_SCALE_FACTOR=1 1
CASES

# Moved, closed and started again, the window is where it was; a place where it would not fit
# whole is not taken.
rm -f "$settings"
start_on 0 QT_SCALE_FACTOR=1
xdotool windowmove --sync "$window" 40 30
await 50 sh -c "xdotool getwindowgeometry '$window' | grep -q 'Position: 40,30'" || fail "no move"
eval "$(xdotool getwindowgeometry --shell "$window")"
close_window 1
grep -qx 'Place1920x1080=40,30' "$settings" || fail "the place was not kept: $(cat "$settings" 2>&1)"
start_on 0 QT_SCALE_FACTOR=1
[ "$X,$Y" = 40,30 ] || fail "the window came back at $X,$Y, not at 40,30"
close_window 1
sed -i 's/^Place1920x1080=.*/Place1920x1080=1500,900/' "$settings"
start_on 0 QT_SCALE_FACTOR=1
whole_at 1920 1080 1
close_window 1
echo PASS
