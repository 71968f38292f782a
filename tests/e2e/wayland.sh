#!/bin/bash
# The program's real window on a Wayland compositor of its own (weston, headless, drawing with
# pixman), read back from the compositor's screenshots: the window's rounded corners show the
# desktop, neither the skin's key colour nor the window's own colour.
# Usage (by "lab run", in the scanner namespace): wayland.sh LUMVEX
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../processes.sh"
lumvex=$1
# Why, with what the compositor and the program said.
fail() {
    echo "FAIL: $*"
    [ -s "$work/weston.log" ] && sed 's/^/weston: /' "$work/weston.log" | tail -20
    [ -s "$work/lumvex.log" ] && sed 's/^/lumvex: /' "$work/lumvex.log"
    exit 1
}
command -v weston >/dev/null || fail "weston is not installed"

# --debug lets weston-screenshooter take the screen.
weston --backend=headless-backend.so --use-pixman --width=1280 --height=900 --idle-time=0 \
    --socket=lumvex-e2e --debug >"$work/weston.log" 2>&1 &
pids+=($!)
export WAYLAND_DISPLAY=lumvex-e2e QT_QPA_PLATFORM=wayland XDG_CONFIG_HOME=$work/config
# The screen as a PPM named $1, once the compositor has drawn it.
shot() {
    rm -f "$work"/shots/*.png
    (cd "$work/shots" && timeout 10 weston-screenshooter) >/dev/null 2>&1 &&
        convert "$work"/shots/*.png -depth 8 "ppm:$work/$1.ppm"
}
mkdir "$work/shots"
await 100 shot desktop || fail "weston did not start"
# The desktop shell draws its background and panel once it runs: the screen stops changing.
# Until the shell has drawn, the screen is one colour, and two shots of it are the same too.
drawn() { [ "$(convert "$work/desktop.ppm" -format %k info:)" -gt 1 ]; }
settled() { shot desktop2 && cmp -s "$work/desktop.ppm" "$work/desktop2.ppm" && drawn || { mv "$work/desktop2.ppm" "$work/desktop.ppm"; false; }; }
await 100 settled || fail "the desktop did not settle"

"$lumvex" 2>>"$work/lumvex.log" &
pids+=($!)
# Where the screen changed below the panel (its clock may tick): the window's shape, as a
# box X Y W H.
window_box() {
    shot window && "$here/pixels.py" changed "$work/desktop.ppm" "$work/window.ppm" 0 40
}
shown() { box=$(window_box) && [ "$(cut -d' ' -f3-4 <<<"$box")" = "922 739" ]; }
await 100 shown || fail "no window of 922 x 739 on the screen (changed: ${box:-nothing})"
read -r x y w h <<<"$box"
for corner in "$x $y" "$((x + w - 1)) $y" "$x $((y + h - 1))" "$((x + w - 1)) $((y + h - 1))"; do
    set -- $corner
    was=$("$here/pixels.py" pixel "$work/desktop.ppm" "$1" "$2")
    now=$("$here/pixels.py" pixel "$work/window.ppm" "$1" "$2")
    [ "$now" = "$was" ] || fail "the corner at $1,$2 is $now, not the desktop's $was"
done
[ "$("$here/pixels.py" count "$work/window.ppm" "$x" "$y" "$w" "$h" 1a0833)" = 0 ] ||
    fail "the window shows the skin's key colour"
echo "PASS: wayland corners"
