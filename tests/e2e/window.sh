#!/bin/bash
# The program's real window inside a lab, on a virtual X display of its own, driven with
# xdotool and read back from screenshots.
#   scan:  type the address, search; the button looks disabled during the scan and enabled
#          after it; a second start makes no second window; every cell shows the lab's truth.
#   close: closing during the probes and during the name lookups ends the process at once.
#   frame: the skinned frame: its rounded corners show the desktop, a drag on the caption with
#          the left or the right button moves the window by exactly the pointer's travel, the
#          caption text greys while another window is active, Escape leaves the window open,
#          the frame's close button (where the window is now) ends the program.
#   drag:  the frame's caption drags alone, then its close button, where the window is now (for
#          managers that paint over the desktop, which the frame's corners show).
#   frame2x: at a device pixel ratio of 2 the window is twice the size, its corners show the
#          desktop, the close button's picture is made of sharp 2 x 2 blocks, and the caption
#          text is drawn with the screen's own pixels.
#   look:  the search button's gradient, its hover colours and its disabled face during a scan;
#          the link turns black under the pointer; every character of the cells' two lines is
#          a shape of its own; the title is bold and evenly spaced; a picture of the whole window after the scan is kept in the
#          build folder (e2e/window-after-scan.png).
#   hidpi2x, hidpi15x: at a device pixel ratio of 2 (1.5) the cells, the console, the search
#          button's caption and picture and the link, under the pointer, are drawn with the
#          screen's own pixels, not as window-pixel pictures enlarged, and the cells' characters
#          stay apart.
#   memory: two scans with a lab switch between them; the host gone since the first is paler,
#           the conflict host has its red corner, and its click report a red line; with a
#           dnsmasq configuration in the user's Lumvex.ini, the free cells of its pool and of
#           its reservation are hatched, each its way, and one other free cell has the bar of
#           the address suggested for static use.
#   hint:  the real pointer resting on a host in use shows its notes (its MAC) in a tooltip
#          window beside the pointer; moving on to a free cell takes it away.
#   console: click reports push rows out of the console; the real wheel and Page Up bring them
#          back exactly as they were shown, and Page Down and the wheel return to the newest.
#   watch: after a search the window listens: a host that comes up turns orange, two stacks on
#          one address get the red corner, each has its console line, and both reach a real
#          notification daemon on a session bus of the test's own.
#   watchquiet: the same with Notify=0 in the Lumvex.ini beside the program: the cells and the
#          console show both events, and no notification is asked for.
#   link:  from the build tree the header's link opens the build's copy of the page (an opener
#          that notes what it is asked); without any opener a red console line says so.
#   names: each name shows as soon as it is settled: a host with a DNS name and one with only
#          an mDNS name are named on screen while a lower host without any name still waits
#          for the device questions; the window's trace shows the same order.
#   startup: with a resolver that never answers and this machine's name in no hosts file, the
#          window shows with the address from the interfaces while its own name is still looked
#          up, and closing it then ends the process at once.
#   access: read over AT-SPI as a screen reader reads it: no locale, LANG=C and Korean show the
#          design's Korean texts, English the English ones; the grid is a table whose cells
#          say address, state and name, the real pointer and the arrow keys move its focused
#          cell, the console reads its click report; Shift+Tab from the address box focuses
#          Search and Tab from the link Close, each changing the button's pixels; Tab takes the
#          focus from the address box to the link, Enter opens it; the English address label
#          keeps the Korean one's five blank columns before the box.
#   plugin: the installed window, started by an ordinary user with a generic Qt plugin of the
#          user's own in QT_PLUGIN_PATH (GenericPlugin.cpp), only the installed probe helper with
#          cap_net_raw+p: the plugin finds no capability (CapPrm 0) and opens no packet socket,
#          and the window's search still takes the fast method and shows every lab host.
#   overview: in a wide lab, a /22 and then its /16: the overview's tiles are filled by the
#          share in use; the real pointer opens a tile and Escape returns, the arrow keys and
#          Enter open another, the header's back link returns; a tile of the /16 map opens
#          the grid of its /24 with its host orange.
# MANAGER: none (a bare X server, the default), openbox, metacity or xfwm4 manages the windows.
# Usage (by "lab run", in the scanner namespace):
#   window.sh LUMVEX scan|close|frame|drag|frame2x|look|hidpi2x|hidpi15x|memory|watch|watchquiet|hint|
#             console|link|names|startup|access|plugin|overview [MANAGER]
set -u
lumvex=$1
mode=$2
manager=${3:-none}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../processes.sh"
fail() {
    echo "FAIL: $*"
    [ -s "$work/lumvex.log" ] && sed 's/^/lumvex: /' "$work/lumvex.log"
    # The screenshots, for a look at what the window showed.
    [ -n "${LUMVEX_E2E_KEEP:-}" ] && cp "$work"/*.ppm "$LUMVEX_E2E_KEEP"/
    exit 1
}

# -noreset: the root colour set by a client that has ended stays.
start_x -noreset -screen 0 2048x1600x24 -nolisten tcp || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=$display
export QT_QPA_PLATFORM=xcb
# The window remembers its place in the user's settings: each test starts as a new user, not
# where a test beside it left the window.
export XDG_CONFIG_HOME=$work/config

# The manager has taken the screen once the root names its check window and that window exists.
manager_runs() {
    local check
    check=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*$') &&
        xwininfo -id "$check" >/dev/null 2>&1
}
case $manager in
none) ;;
openbox) openbox >"$work/manager.log" 2>&1 & pids+=($!) ;;
metacity) metacity --compositor=none --sm-disable >"$work/manager.log" 2>&1 & pids+=($!) ;;
# xfwm4 reads its settings over D-Bus, so it gets a session bus of its own.
xfwm4) dbus-run-session -- xfwm4 --compositor=off --sm-client-disable >"$work/manager.log" 2>&1 &
    pids+=($!) ;;
*) fail "unknown window manager $manager" ;;
esac
[ "$manager" = none ] || await 100 manager_runs ||
    fail "$manager did not start: $(cat "$work/manager.log")"

scale=1  # device pixels per window pixel
frame=3 # the window's own frame around its client area, on every side
# A length in window pixels as device pixels, rounded.
px() { awk -v v="$1" -v s="$scale" 'BEGIN { printf "%d", v * s + (v < 0 ? -0.5 : 0.5) }'; }
# Starts the program and finds its window: app, window, X and Y (the top-left corner of its
# client area, which all window coordinates below are relative to).
start() {
    start_window "$lumvex" "$work/lumvex.log" || fail "no window"
    locate
    [ "${WIDTH}x${HEIGHT}" = "$(px 922)x$(px 739)" ] || fail "window is ${WIDTH}x${HEIGHT}"
    timeout 20 xdotool windowfocus --sync "$window" || fail "the window took no focus"
}
locate() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    X=$((X + $(px $frame))) Y=$((Y + $(px $frame)))
}
shot() { import -window root -depth 8 "ppm:$work/$1.ppm"; }
# Window coordinates.
point_at() { xdotool mousemove $((X + $(px "$1"))) $((Y + $(px "$2"))); }
click_at() { point_at "$1" "$2" && xdotool click 1; }
# Over the grid, where the pointer changes no control's look.
away() { point_at 450 700; }
# A rectangle in window coordinates as the screen's: X Y W H.
on_screen() { echo $((X + $(px "$1"))) $((Y + $(px "$2"))) "$(px "$3")" "$(px "$4")"; }
search_button_look() {
    shot button
    "$here/pixels.py" region "$work/button.ppm" $(on_screen 756 29 106 43)
}
search_button_looks() { [ "$(search_button_look)" = "$1" ]; }
# Searches the lab's network and waits for the search to end.
search_lab() {
    type_address "$LAB_SCANNER_IP"
    local enabled
    enabled=$(search_button_look)
    click_at "${search[@]}"
    away
    await 600 search_button_looks "$enabled" || fail "the scan did not end"
}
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
    cells=$("$here/pixels.py" cells "$work/$1.ppm" "$X" "$Y" "$scale") || return 1
    while read -r n rgb; do
        if [ "$2" = empty ] || [ "$n" = 255 ]; then want=e8e8e8
        elif [ -n "${in_use[$n]:-}" ]; then want=ff8000
        else want=afffa2; fi
        [ "$rgb" = "$want" ] || { echo "cell $n is $rgb, not $want"; wrong=1; }
    done <<<"$cells"
    return $wrong
}
# Whether every character of the two lines of each lab host's cell in a shot is a shape of its
# own: the number, then its name from the lab or its dotted address. None of these texts has a
# character of two shapes.
cell_texts_apart() {
    local shot=$1 n name want got left top
    declare -A named=()
    while IFS='=' read -r n name; do [ -n "$n" ] && named[$n]=$name; done <"$LAB_NAMES_FILE"
    for n in ${LAB_HOSTS//,/ }; do
        [ "$n" = "${LAB_SCANNER_IP##*.}" ] && continue # named as this machine is
        name=${named[$n]:-${LAB_SCANNER_IP%.*}.$n}
        left=$(((n - 1) % 15 * 61 + 1)) top=$((171 + (n - 1) / 15 * 33))
        for want in "${#n} $((top + 1)) 14" "${#name} $((top + 15)) 16"; do
            set -- $want
            got=$("$here/pixels.py" shapes "$work/$shot.ppm" $(on_screen "$left" "$2" 58 "$3") ff8000)
            [ "$got" = "$1" ] || { echo "host $n: $got shapes, not $1"; return 1; }
        done
    done
}
# The header's title is bold: its I at least two window pixels wide; at one device pixel per
# pixel also the blank columns between the letters of "Scanner" within a pixel of each other.
title_is_bold() {
    local runs stem
    runs=$("$here/pixels.py" columns "$work/$1.ppm" $(on_screen 52 25 64 13) efefe7)
    stem=$(awk 'NR == 1 && $1 == "ink" { print $2 }' <<<"$runs")
    [ "${stem:-0}" -ge "$(px 2)" ] || { echo "the title's I is ${stem:-no} pixels wide"; return 1; }
    [ "$scale" != 1 ] && return 0
    awk '$1 == "gap" { gap[++n] = $2 }
        END { if (n < 8) exit 1; lo = 99; hi = 0
              for (i = n - 5; i <= n; i++) { lo = gap[i] < lo ? gap[i] : lo; hi = gap[i] > hi ? gap[i] : hi }
              exit hi - lo > 1 }' <<<"$runs" || { echo "the title's letters are unevenly spaced:" $runs; return 1; }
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

# A drag on the caption moves the window's corner by exactly the pointer's travel: with the left
# button, as a person drags, then with the right one (any button drags).
caption_drags() {
    drag_by 1 40 30
    drag_by 3 80 60
}
drag_by() {
    local button=$1 dx=$2 dy=$3 from_x=$X from_y=$Y
    xdotool mousemove $((X + 300)) $((Y + 10)) mousedown "$button" \
        mousemove $((X + 300 + dx / 2)) $((Y + 10 + dy / 2)) \
        mousemove $((X + 300 + dx)) $((Y + 10 + dy)) mouseup "$button"
    moved() { locate; [ "$X,$Y" = "$((from_x + dx)),$((from_y + dy))" ]; }
    await 50 moved ||
        fail "a drag with button $button by $dx,$dy moved the window from $from_x,$from_y to $X,$Y"
}

# Starts the program with its environment changed as env(1) is told: the arguments.
# start_unanswered [HOSTNAME]: start, with a resolver that takes every query and never answers
# (the lab's silent address fails after ARP's three seconds, which a loaded machine can spend
# before the window shows), optionally in a UTS namespace of its own named HOSTNAME.
start_unanswered() {
    python3 -c 'import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.2", 53))
print(flush=True)
while True: s.recv(512)' >"$work/sink.ready" &
    pids+=($!)
    await 50 test -s "$work/sink.ready" || fail "the silent resolver did not start"
    printf 'nameserver 127.0.0.2\noptions timeout:30 attempts:1\n' >"$work/resolv.conf"
    local name=${1:+hostname $1 \&\& }
    printf '#!/bin/sh\nexec unshare --uts --mount sh -c "%smount --bind %s /etc/resolv.conf && exec %s"\n' \
        "$name" "$work/resolv.conf" "$lumvex" >"$work/lumvex-unanswered"
    chmod +x "$work/lumvex-unanswered"
    local program=$lumvex
    lumvex=$work/lumvex-unanswered
    start
    lumvex=$program
}
start_with() {
    { printf '#!/bin/bash\nexec env'; printf ' %q' "$@" "$lumvex"; printf '\n'; } >"$work/lumvex-with-env"
    chmod +x "$work/lumvex-with-env"
    local program=$lumvex
    lumvex=$work/lumvex-with-env
    start
    lumvex=$program
}
# An opener in $work/bin that notes what it is asked to open in $work/opened, and the page the
# header's link should open: from a build tree the build's copy beside the program, where the
# configured page is not installed. What this machine has installed is hidden (in the lab's
# mount namespace), so that the test is the same on every machine.
noting_opener() {
    mkdir -p "$work/bin"
    printf '#!/bin/sh\necho "$1" >>%s\n' "$work/opened" >"$work/bin/xdg-open"
    chmod +x "$work/bin/xdg-open"
    want=$LUMVEX_HOME_PAGE
    case $LUMVEX_HOME_PAGE in
    file://*)
        local installed
        installed=$(dirname "${LUMVEX_HOME_PAGE#file://}")
        if [ -d "$installed" ] && ! mountpoint -q "$installed"; then
            mount -t tmpfs -o ro lvx-no-doc "$installed" || fail "cannot hide $installed"
        fi
        want="file://$(dirname "$lumvex")/docs/index.html"
        ;;
    esac
}
# The desktop's accessibility bus, on a session bus of the test's own; the program joins it as
# it does when a screen reader runs.
accessibility_bus() {
    dbus-daemon --session --nofork --print-address=3 3>"$work/bus" >/dev/null 2>&1 &
    pids+=($!)
    await 50 test -s "$work/bus" || fail "no session bus"
    DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus")
    export DBUS_SESSION_BUS_ADDRESS QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/atspi.log" 2>&1 &
    pids+=($!)
}

search=(809 50) # btnSearch, in window coordinates
link=(610 32)   # the header's link
close_header=(888 50)
close_frame=(906 8)

case $mode in
plugin)
    # Everything the user's window writes is the user's; the installation is root's.
    chmod 755 "$work"
    prefix=$work/prefix
    cmake --install "$LUMVEX_BUILD" --prefix "$prefix" >"$work/install.log" 2>&1 ||
        fail "cmake --install: $(cat "$work/install.log")"
    setcap cap_net_raw+p "$prefix/libexec/lumvex/lumvex-probe"
    [ -z "$(getcap "$prefix/bin/lumvex")" ] || fail "the installed window has a capability"
    # The user's history in the lab's folder, which the user reaches wherever the checkout is.
    export XDG_STATE_HOME=$LAB_STATE/plugin-user
    mkdir -p "$work/plugins/generic" "$XDG_STATE_HOME" "$work/user"
    cp "$LUMVEX_GENERIC_PLUGIN" "$work/plugins/generic/"
    chown 65534:65534 "$XDG_RUNTIME_DIR" "$XDG_STATE_HOME" "$work/user"
    report=$work/user/plugin.txt trace=$work/user/trace
    { printf '#!/bin/bash\nexec setpriv --reuid=65534 --regid=65534 --clear-groups --inh-caps=-all -- env'
      printf ' %q' HOME="$work/user" QT_PLUGIN_PATH="$work/plugins" \
          QT_QPA_GENERIC_PLUGINS=lumvexprobing LUMVEX_PLUGIN_REPORT="$report" \
          LUMVEX_TRACE="$trace" "$prefix/bin/lumvex"
      printf '\n'; } >"$work/lumvex-as-user"
    chmod +x "$work/lumvex-as-user"
    lumvex=$work/lumvex-as-user
    start
    [ -s "$report" ] || fail "the plugin was not loaded"
    grep -qx $'CapPrm:\t0000000000000000' "$report" || fail "the plugin found: $(cat "$report")"
    grep -qx $'CapEff:\t0000000000000000' "$report" || fail "the plugin found: $(cat "$report")"
    grep -q '^socket -1 ' "$report" || fail "the plugin opened a packet socket: $(cat "$report")"
    echo "the plugin found: $(grep -E "^(CapPrm|raise|socket)" "$report" | tr "\n\t" "  ")"
    search_lab
    grep -q ' method fast$' "$trace" || fail "the search was not on the fast method: $(cat "$trace")"
    shot end
    cells_show end truth || fail "the grid does not show the lab's hosts ${LAB_HOSTS}"
    click_at "${close_header[@]}"
    ends_cleanly "the header's close button"
    ;;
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
    start_unanswered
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
    mkdir -p "$work/config/lumvex"
    printf 'dhcp-range=%s10,%s12,12h\ndhcp-host=02:6c:76:00:00:3c,%s14\n' \
        "$LAB_PREFIX" "$LAB_PREFIX" "$LAB_PREFIX" >"$work/dnsmasq.conf"
    printf '[DHCP]\nConfigFiles=%s\n' "$work/dnsmasq.conf" >>"$work/config/lumvex/Lumvex.ini"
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
    # The hatch of dnsmasq's pool (10 to 12: rising lines) and reservation (14: both); the
    # suggested address's bar on exactly one free cell outside them.
    hatch=286e1e free=afffa2
    # The suggestion follows the run's record.
    suggestion_shown() {
        shot dhcp && dhcp=$("$here/pixels.py" dhcp "$work/dhcp.ppm" "$X" "$Y") &&
            grep -q ' 000000$' <<<"$dhcp"
    }
    await 50 suggestion_shown || fail "no cell has the bar of the suggested address"
    cells=$("$here/pixels.py" cells "$work/dhcp.ppm" "$X" "$Y")
    for expected in "10 $hatch $free" "12 $hatch $free" "13 $free $free" "14 $hatch $hatch"; do
        set -- $expected
        grep -q "^$1 $2 $3 " <<<"$dhcp" || fail "DHCP hatch of host $1: $(grep "^$1 " <<<"$dhcp")"
    done
    suggested=$(awk '$4 == "000000" { print $1 }' <<<"$dhcp")
    [ "$(wc -w <<<"$suggested")" = 1 ] && grep -qx "$suggested afffa2" <<<"$cells" &&
        ! [[ " 10 11 12 14 " == *" $suggested "* ]] || fail "the suggested cell: '$suggested'"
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
frame)
    root=00ff00
    xsetroot -solid "#$root"
    start
    # A pixel of the whole window, with (0, 0) its outer top-left corner.
    at() { "$here/pixels.py" pixel "$work/$1.ppm" $((X - frame + $2)) $((Y - frame + $3)); }
    shot frame
    for corner in "0 0" "921 0" "0 738" "921 738"; do
        [ "$(at frame $corner)" = "$root" ] || fail "corner $corner is $(at frame $corner), not the desktop"
    done
    [ "$(at frame 4 0)" != "$root" ] || fail "the frame's top edge shows the desktop"
    # The caption's text pixels, near white or grey.
    caption_pixels() {
        shot caption
        "$here/pixels.py" count "$work/caption.ppm" $((X + 20)) "$Y" 300 18 "$1"
    }
    near_white=f8f8f8 grey=808080
    caption_is() { [ "$(caption_pixels "$1")" -gt 0 ] && [ "$(caption_pixels "$2")" = 0 ]; }
    await 50 caption_is $near_white $grey || fail "the active window's caption is not near white"

    caption_drags

    xmessage -geometry +0+0 other 2>>"$work/lumvex.log" &
    pids+=($!)
    other=$(timeout 20 xdotool search --sync --onlyvisible --class xmessage | head -1)
    [ -n "$other" ] || fail "no other window"
    xdotool windowfocus --sync "$other"
    await 50 caption_is $grey $near_white || fail "the caption does not grey while another window is active"
    xdotool windowfocus --sync "$window"
    await 50 caption_is $near_white $grey || fail "the caption is not near white again once the window is back"

    xdotool key Escape
    sleep 0.5
    kill -0 "$app" 2>/dev/null || fail "Escape ended the program"
    xdotool search --onlyvisible --pid "$app" >/dev/null || fail "Escape closed the window"

    click_at "${close_frame[@]}"
    ends_cleanly "the frame's close button"
    ;;
drag)
    start
    caption_drags
    click_at "${close_frame[@]}"
    ends_cleanly "the frame's close button after the drags"
    ;;
frame2x)
    root=00ff00
    xsetroot -solid "#$root"
    scale=2
    export QT_SCALE_FACTOR=2
    start
    shot frame
    # In device pixels, (0, 0) the window's outer top-left corner.
    at() { "$here/pixels.py" pixel "$work/frame.ppm" $((X - 2 * frame + $1)) $((Y - 2 * frame + $2)); }
    for corner in "0 0" "1 1" "1843 0" "0 1477" "1843 1477"; do
        [ "$(at $corner)" = "$root" ] || fail "corner $corner is $(at $corner), not the desktop"
    done
    [ "$(at 8 0)" != "$root" ] || fail "the frame's top edge shows the desktop"
    # The close button at (898, 0) of the client area, 16 x 16 window pixels.
    mixed=$("$here/pixels.py" blocks "$work/frame.ppm" $(on_screen 898 0 16 16))
    [ "$mixed" = 0 ] || fail "$mixed blocks of the close button's picture are blurred"
    await 50 eval '[ "$(shot caption; "$here/pixels.py" count "$work/caption.ppm" $(on_screen 20 0 300 18) f8f8f8)" -gt 0 ]' ||
        fail "the active window's caption is not near white"
    mixed=$("$here/pixels.py" blocks "$work/caption.ppm" $(on_screen 20 0 300 18))
    [ "$mixed" -gt 0 ] || fail "the caption text is the window-pixel text blown up"
    click_at "${close_frame[@]}"
    ends_cleanly "the frame's close button"
    ;;
look)
    start
    # A column of the search button clear of its icon (x 8 to 39) and caption (from x 46).
    column_x=$((756 + 42)) column_top=$((29 + 1))
    face() { shot face && "$here/pixels.py" column "$work/face.ppm" $((X + column_x)) $((Y + column_top)) 41; }
    # Rows 1 to 41 of the 43-pixel button: the black ring, then the given levels, the ring.
    levels() {
        echo 000000
        for ((y = 2; y <= 40; y++)); do printf '%02x%02x%02x\n' $(($1 - y)) $(($2 - y)) $(($3 - y)); done
        echo 000000
    }
    flat() { for ((y = 1; y <= 41; y++)); do echo "$1"; done; }
    face_is() { [ "$(face)" = "$1" ]; }
    away
    # White to RGB(246, 246, 246): one grey level less per row, 254 on row 2.
    await 50 face_is "$(levels 256 256 256)" || fail "the search button's face: $(face | tr '\n' ' ')"
    xdotool mousemove $((X + 770)) $((Y + 60))
    await 50 face_is "$(levels 254 248 239)" || fail "the hover face: $(face | tr '\n' ' ')"
    away
    await 50 face_is "$(levels 256 256 256)" || fail "the face after the pointer left"

    link_ink() { shot link && "$here/pixels.py" count "$work/link.ppm" $((X + 598)) $((Y + 25)) 134 15 "$1"; }
    link_is() { [ "$(link_ink "$1")" -gt 0 ] && [ "$(link_ink "$2")" = 0 ]; }
    await 50 link_is 808080 000000 || fail "the link is not gray"
    xdotool mousemove $((X + 610)) $((Y + 32))
    await 50 link_is 000000 808080 || fail "the link is not black under the pointer"
    away
    await 50 link_is 808080 000000 || fail "the link is not gray again"

    type_address "$LAB_SCANNER_IP"
    click_at "${search[@]}"
    away
    await 20 face_is "$(flat 616161)" || fail "the disabled face during the scan: $(face | tr '\n' ' ')"
    await 600 face_is "$(levels 256 256 256)" || fail "the scan did not end"
    # The names come last; the search button is enabled once they are written.
    shot end
    cells_show end truth || fail "the grid does not show the lab's hosts ${LAB_HOSTS}"
    cell_texts_apart end || fail "the cells' characters run together"
    title_is_bold end || fail "the title is not 8-point bold"
    # A click on host 17's cell reports it on the console, for the picture.
    console() { shot console && "$here/pixels.py" region "$work/console.ppm" "$X" $((Y + 81)) 916 90; }
    before=$(console)
    click_at 91 220
    away
    console_changed() { [ "$(console)" != "$before" ]; }
    await 20 console_changed || fail "a click on a cell reported nothing"
    shot end
    # The picture is the bare X server's.
    if [ "$manager" = none ]; then
        mkdir -p "$LUMVEX_BUILD/e2e"
        convert "$work/end.ppm" -crop 922x739+$((X - frame))+$((Y - frame)) +repage \
            "$LUMVEX_BUILD/e2e/window-after-scan.png" || fail "no picture of the window"
    fi
    click_at "${close_header[@]}"
    ends_cleanly "the header's close button"
    ;;
watch | watchquiet)
    # Lab: --flaky NEW (gone before the search) and --twin CONFLICT. A notification daemon of
    # its own (dunst) on a session bus of its own; dbus-monitor keeps the calls that reach it.
    new=$LAB_FLAKY conflict=${LAB_TWINS%%=*}
    if [ "$mode" = watchquiet ]; then
        # The window reads Lumvex.ini beside its executable: a copy of the program has one of
        # its own.
        mkdir "$work/quiet" && cp "$lumvex" "$work/quiet/" || fail "no copy of the program"
        printf '[PROGRAM]\nNotify=0\n' >"$work/quiet/Lumvex.ini"
        lumvex=$work/quiet/$(basename "$lumvex")
    fi
    dbus-daemon --session --nofork --print-address=3 3>"$work/bus" 2>"$work/bus.log" &
    pids+=($!)
    await 100 test -s "$work/bus" || fail "no session bus: $(cat "$work/bus.log")"
    export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus")
    dunst >"$work/dunst.log" 2>&1 &
    pids+=($!)
    notifier_runs() {
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications | grep -q true
    }
    await 100 notifier_runs || fail "dunst did not take the bus name: $(cat "$work/dunst.log")"
    dbus-monitor "interface='org.freedesktop.Notifications',member='Notify'" >"$work/notify.log" 2>&1 &
    pids+=($!)
    # The host's kernel asks for the scanner's MAC: one broadcast ARP request.
    speak() {
        ip -n "$LAB_NS_PREFIX$1" neigh flush all
        ip netns exec "$LAB_NS_PREFIX$1" bash -c "echo > /dev/udp/$LAB_SCANNER_IP/9"
    }
    $LAB_SWITCH
    start
    search_lab
    sleep 4.5 # past the watch's conflict window since the scan, so that each is heard anew
    $LAB_SWITCH
    # Every second until the window shows both: a slow run may miss a round. A repeat within
    # the conflict window is the same sighting again, no new event.
    while :; do
        for host in "h$new" "h$conflict" "t$conflict"; do speak "$host"; done
        sleep 1
    done &
    speaker=$!
    pids+=($speaker)
    console_has() { "$here/pixels.py" count "$work/heard.ppm" "$X" $((Y + 81)) 916 90 "$1"; }
    # The conflict's corner shows since the scan: its console line tells it was heard.
    heard() {
        shot heard && cells=$("$here/pixels.py" cells "$work/heard.ppm" "$X" "$Y") &&
            corners=$("$here/pixels.py" corners "$work/heard.ppm" "$X" "$Y") &&
            grep -qx "$new ff8000" <<<"$cells" && grep -qx "$conflict ff0000" <<<"$corners" &&
            [ "$(console_has ffffff)" -gt 0 ] && [ "$(console_has ff0000)" -gt 0 ]
    }
    await 100 heard || fail "host $new: $(grep "^$new " <<<"$cells"), corner of $conflict: $(grep "^$conflict " <<<"$corners"), console: $(console_has ffffff) white and $(console_has ff0000) red pixels"
    signal_children TERM "$speaker"
    if [ "$mode" = watchquiet ]; then
        # The window asks for a notice in the step that writes the console line, so a call of
        # its own would be on the bus before this one, sent once both lines show.
        gdbus call --session --dest org.freedesktop.Notifications \
            --object-path /org/freedesktop/Notifications \
            --method org.freedesktop.Notifications.Notify \
            e2e 0 '' lumvex-e2e-marker '' '[]' '{}' 'int32 -1' >/dev/null || fail "the marker notice failed"
        await 50 grep -q lumvex-e2e-marker "$work/notify.log" || fail "the marker never reached the bus"
        [ "$(grep -c 'member=Notify' "$work/notify.log")" = 1 ] ||
            fail "notifications with Notify=0: $(cat "$work/notify.log")"
    else
        notified() { grep -q "새 장치" "$work/notify.log" && grep -q "IP 충돌" "$work/notify.log"; }
        await 50 notified || fail "notifications: $(cat "$work/notify.log")"
        [ "$(grep -c 'member=Notify' "$work/notify.log")" = 2 ] || fail "not two notifications: $(cat "$work/notify.log")"
    fi
    click_at "${close_header[@]}"
    ends_cleanly "the header's close button"
    ;;
hidpi2x | hidpi15x)
    scale=2 finest=2
    [ "$mode" = hidpi15x ] && scale=1.5 finest=3
    export QT_SCALE_FACTOR=$scale
    # Finer than window pixels: some run of columns or rows of the rectangle (window
    # coordinates) in a shot is longer than a picture enlarged from window pixels can have.
    finer() {
        local run
        run=$("$here/pixels.py" finest "$work/$1.ppm" $(on_screen "$2" "$3" "$4" "$5"))
        [ "$run" -gt "$finest" ] || { echo "$1: runs of $run at most"; return 1; }
    }
    start
    search_lab
    shot end
    cells_show end truth || fail "the grid does not show the lab's hosts ${LAB_HOSTS}"
    cell_texts_apart end || fail "the cells' characters run together"
    title_is_bold end || fail "the title is not bold"
    for n in ${LAB_HOSTS//,/ }; do
        [ "$n" = "${LAB_SCANNER_IP##*.}" ] && continue
        finer end $(((n - 1) % 15 * 61)) $((171 + (n - 1) / 15 * 33)) 60 32 ||
            fail "host $n's cell is drawn in window pixels"
    done
    finer end 0 81 916 90 || fail "the console is drawn in window pixels"
    # Under the real pointer: the search button's hover face, its caption and its picture.
    point_at 790 40
    shot hover
    finer hover 800 42 58 18 || fail "the search button's caption is drawn in window pixels"
    finer hover 764 35 32 32 || fail "the search button's picture is drawn in window pixels"
    # The link, black under the pointer.
    point_at 610 32
    link_black() {
        shot link && [ "$("$here/pixels.py" count "$work/link.ppm" $(on_screen 598 25 134 15) 000000)" -gt 0 ]
    }
    await 50 link_black || fail "the link is not black under the pointer"
    finer link 598 25 134 15 || fail "the link is drawn in window pixels"
    away
    click_at "${close_header[@]}"
    ends_cleanly "the header's close button"
    ;;
hint)
    start
    search_lab
    # The program's shown windows besides the main one.
    tips() { xdotool search --onlyvisible --pid "$app" | grep -vx "$window"; }
    # Rests the pointer on the middle of a host's cell.
    rest_on() {
        px=$((X + ($1 - 1) % 15 * 61 + 30)) py=$((Y + 171 + ($1 - 1) / 15 * 33 + 16))
        xdotool mousemove "$px" "$py"
    }
    # One tooltip, just below and right of the pointer, two lines (the address and the MAC) high,
    # with text in it.
    tip_beside_pointer() {
        tip=$(tips) && [ "$(wc -l <<<"$tip")" = 1 ] &&
            eval "$(xdotool getwindowgeometry --shell "$tip" | sed 's/^/TIP_/')" &&
            [ "$TIP_X" -ge "$px" ] && [ "$TIP_X" -le $((px + 40)) ] &&
            [ "$TIP_Y" -ge "$py" ] && [ "$TIP_Y" -le $((py + 40)) ] && [ "$TIP_HEIGHT" -gt 20 ]
    }
    for host in ${LAB_HOSTS//,/ }; do
        rest_on "$host"
        await 50 tip_beside_pointer || fail "no tooltip beside the pointer at $px,$py on host" \
            "$host: ${tip:-none} at ${TIP_X:-},${TIP_Y:-}"
        shot tip
        ink=$("$here/pixels.py" count "$work/tip.ppm" "$TIP_X" "$TIP_Y" "$TIP_WIDTH" "$TIP_HEIGHT" \
            000000)
        [ "$ink" -gt 0 ] || fail "host $host's tooltip shows no text"
    done
    # A free cell has nothing to tell.
    rest_on 2
    await 50 eval '! tips >/dev/null' || fail "a tooltip stays over the free host 2"
    click_at "${close_header[@]}"
    ends_cleanly "the header's close button"
    ;;
console)
    export LUMVEX_TRACE=$work/trace
    start
    search_lab
    # Digests of the console's top margin and first four rows (4 + 4 * 14 pixels), or of all of it,
    # inside the two edge pixels where the focused console draws its focus frame.
    top=60 whole=90
    console() {
        shot console &&
            "$here/pixels.py" region "$work/console.ppm" $((X + 2)) $((Y + 83)) 912 $(($1 - 4))
    }
    console_is() { [ "$(console "$1")" = "$2" ]; }
    console_is_not() { [ "$(console "$1")" != "$2" ]; }
    # The DHCP servers' answer (none in this lab) has its line up to 4 s after the search began:
    # the rows are read once it is written and shown.
    await 100 grep -q ' dhcp-servers ' "$work/trace" || fail "no line for the DHCP servers"
    console_settled() { local a; a=$(console $whole) && [ "$a" = "$(console $whole)" ]; }
    await 20 console_settled || fail "the console did not settle"
    # Each click on a free host writes one line, which pushes the oldest row out of view.
    report_free_host() {
        local before
        before=$(console $whole)
        click_at $((($1 - 1) % 15 * 61 + 30)) $((171 + ($1 - 1) / 15 * 33 + 16))
        await 20 console_is_not $whole "$before" || fail "a click on host $1 reported nothing"
    }
    # The search leaves its page's start in view; the first report brings the newest rows back.
    report_free_host 7
    newest_but_four=$(console $top)
    report_free_host 2
    newest_but_three=$(console $top)
    for host in 3 4 6; do report_free_host "$host"; done
    newest=$(console $whole)
    # The real wheel over the console: a notch shows the rows three lines back, exactly as they
    # were shown then, and turning it back shows the newest again.
    xdotool mousemove $((X + 450)) $((Y + 120)) click 4
    await 20 console_is $top "$newest_but_three" || fail "the wheel did not bring back three rows"
    xdotool click 5
    await 20 console_is $whole "$newest" || fail "the wheel did not return to the newest rows"
    # A click gives the console the focus; a page is one row less than the five it shows.
    click_at 450 120
    xdotool key Prior
    await 20 console_is $top "$newest_but_four" || fail "Page Up did not bring back four rows"
    xdotool key Next
    await 20 console_is $whole "$newest" || fail "Page Down did not return to the newest rows"
    click_at "${close_header[@]}"
    ends_cleanly "the header's close button"
    ;;
names)
    # Lab: 17 has a DNS name, 100 only an mDNS one, 5 none at all.
    export LUMVEX_TRACE=$work/trace
    start
    type_address "$LAB_SCANNER_IP"
    enabled=$(search_button_look)
    click_at "${search[@]}"
    away
    # Black pixels on the name line of each cell, in a new shot.
    names_now() {
        shot names && "$here/pixels.py" names "$work/names.ppm" "$X" "$Y" 5 17 100 >"$work/named"
    }
    shows_name() { ! grep -qx "$1 0" "$work/named"; }
    # 5 waits for the device questions' window (1.2 s); that 17 and 100 are not held back until
    # then is read from the order of the paints below, which a slow screenshot cannot blur.
    for _ in $(seq 100); do names_now && shows_name 17 && shows_name 100 && break; done
    shows_name 17 && shows_name 100 || fail "17 and 100 not named on screen: $(cat "$work/named")"
    await 600 search_button_looks "$enabled" || fail "the scan did not end"
    names_now
    shows_name 5 || fail "5 never shows its address as its name"
    # Each host:source between blanks of its own, so that no name matches the end of another.
    painted=$(awk '$2 == "name" { printf " %s:%s ", $3, $4 }' "$work/trace")
    for first in 17:dns 100:mdns; do
        case $painted in
        *" $first "*" 5:address "*) ;;
        *) fail "names painted in the order $painted: $first not before 5:address" ;;
        esac
    done
    click_at "${close_header[@]}"
    ends_cleanly "the header's close button"
    ;;
startup)
    # In a UTS namespace of its own this machine's name is in no hosts file, so looking it up
    # asks the resolver, which never answers.
    export LUMVEX_TRACE=$work/trace
    start_unanswered lumvex-unlisted
    await 50 grep -q ' grid-painted$' "$work/trace" || fail "the window was never painted"
    grep -qx "[0-9.]* address $LAB_SCANNER_IP" "$work/trace" ||
        fail "the address box was not filled from the interfaces: $(cat "$work/trace")"
    shot startup
    box=$("$here/pixels.py" count "$work/startup.ppm" $((X + 636)) $((Y + 50)) 111 21 000000)
    [ "$box" -gt 0 ] || fail "the address box shows nothing"
    grep -q ' local-name' "$work/trace" && fail "the name was known before the window was checked: a start that waited for it, or a resolver that answered"
    # Closing while the lookup still waits for the resolver ends the process at once.
    click_at "${close_header[@]}"
    ends_cleanly "closing while the own name is looked up"
    grep -q ' local-name' "$work/trace" && fail "the process waited for its own name"
    ;;
link)
    console_reds() {
        shot console
        "$here/pixels.py" count "$work/console.ppm" "$X" $((Y + 81)) 916 90 ff0000
    }
    console_says_so() { [ "$(console_reds)" -gt 0 ]; }
    noting_opener
    start_with -u BROWSER -u DEFAULT_BROWSER PATH="$work/bin:$PATH"
    click_at "${link[@]}"
    await 50 test -s "$work/opened" || fail "the link opened nothing"
    [ "$(cat "$work/opened")" = "$want" ] || fail "the link opened $(cat "$work/opened"), not $want"
    [ "$(console_reds)" = 0 ] || fail "a red console line although the page opened"
    click_at "${close_header[@]}"
    ends_cleanly "the header's close button"
    # No opener at all: one red console line says the page cannot be opened.
    start_with -u BROWSER -u DEFAULT_BROWSER PATH="$work/none"
    click_at "${link[@]}"
    await 50 console_says_so || fail "nothing says that the page cannot be opened"
    click_at "${close_header[@]}"
    ends_cleanly "the header's close button"
    # An opener that starts and finds no browser (xdg-open's status 3) is said as well.
    mkdir -p "$work/nobrowser"
    printf '#!/bin/sh\nexit 3\n' >"$work/nobrowser/xdg-open"
    chmod +x "$work/nobrowser/xdg-open"
    start_with -u BROWSER -u DEFAULT_BROWSER PATH="$work/nobrowser:$PATH"
    click_at "${link[@]}"
    await 50 console_says_so || fail "nothing says that the opener found no browser"
    click_at "${close_header[@]}"
    ends_cleanly "the header's close button"
    ;;
access)
    accessibility_bus
    atspi() { /usr/bin/python3 "$here/atspi.py" "$@"; }
    # Whether the window holds an object of role $1 named $2 (labelled by $3).
    holds() {
        awk -F'\t' -v role="$1" -v name="$2" -v label="${3:-}" \
            '$2 == role && $3 == name && (label == "" || $5 == label) { found = 1 }
             END { exit !found }' <<<"$tree"
    }
    # The window shows every role|name|label of its input over AT-SPI, and its caption.
    shows() {
        tree=$(atspi tree "$app") || fail "LANG=$lang: the window cannot be read over AT-SPI"
        while IFS='|' read -r role name label; do
            holds "$role" "$name" "$label" ||
                fail "LANG=$lang: no $role '$name'${label:+ labelled by '$label'} in:"$'\n'"$tree"
        done
        caption=$(xdotool getwindowname "$window")
        [[ $caption == "Lumvex "[0-9]* ]] || fail "LANG=$lang: the caption is '$caption'"
        holds frame "$caption" || fail "LANG=$lang: no window named '$caption' in:"$'\n'"$tree"
    }
    # No locale, LANG=C and Korean show the design's Korean texts.
    for lang in none C ko_KR.UTF-8; do
        if [ "$lang" = none ]; then
            start_with -u LANG -u LC_ALL -u LC_MESSAGES -u LANGUAGE
        else
            start_with -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG="$lang"
        fi
        shows <<'TEXTS'
label|IP Scanner
label|로컬 네트워크에서 사용 중인 IP와 사용 가능한 IP 에 대한 자료를 출력합니다.
label|로컬 IP 를 확인하시고, [검색 시작] 버튼을 클릭하세요.
text|로컬 IP|로컬 IP
push button|검색 시작
push button|닫기
link|Lumvex help
terminal|검색 진행 상황
table|검색 결과
notification|검색 전
TEXTS
        [ "$(atspi cell "$app" 5)" = "5, 확인 전" ] || fail "LANG=$lang: cell 5 is $(atspi cell "$app" 5)"
        click_at "${close_header[@]}"
        ends_cleanly "LANG=$lang: the header's close button"
    done
    lang=en_US.UTF-8
    noting_opener
    start_with -u LC_ALL -u LC_MESSAGES -u LANGUAGE -u BROWSER -u DEFAULT_BROWSER LANG="$lang" \
        PATH="$work/bin:$PATH"
    shows <<'TEXTS'
label|IP Scanner
label|Shows which IPs of the local network are in use and which are free.
label|Check the local IP, then click the [Search] button.
text|Local IP|Local IP
push button|Search
push button|Close
link|Lumvex help
terminal|Search progress
table|Search results
notification|Not searched yet
TEXTS
    # Nothing the tools meet is without a name.
    unnamed=$(awk -F'\t' '$3 == ""' <<<"$tree")
    [ -z "$unnamed" ] || fail "objects without a name:"$'\n'"$unnamed"
    # "Local IP", wider than its Korean, still ends five blank columns before the address box
    # (window x 636): its last ink in column 630.
    shot label
    blank() { "$here/pixels.py" count "$work/label.ppm" $(on_screen "$1" 52 "$2" 13) efefe7; }
    [ "$(blank 631 5)" = 65 ] && [ "$(blank 630 1)" -lt 13 ] ||
        fail "the address box's label does not end five columns before the box: $(blank 630 6) of 78 blank"
    search_lab
    prefix=${LAB_SCANNER_IP%.*}.
    cell_is() { [ "$(atspi cell "$app" "$1")" = "$2" ]; }
    # The end of the search is said with its counts, and the console's rows read as text.
    announced() { atspi named "$app" notification | grep -qE '^The IP search is done\. [0-9]+ in use, [0-9]+ free\.$'; }
    await 50 announced || fail "the status says: $(atspi named "$app" notification)"
    atspi text "$app" "Search progress" | grep -qxF "Every IP has been checked for use." ||
        fail "the console's text reads: $(atspi text "$app" "Search progress")"
    cell_is 255 "${prefix}255, broadcast" || fail "cell 255 is $(atspi cell "$app" 255)"
    cell_is 5 "${prefix}5, in use, host05.lab" || fail "cell 5 is $(atspi cell "$app" 5)"
    cell_is 6 "${prefix}6, free" || fail "cell 6 is $(atspi cell "$app" 6)"
    focused_is() { [ "$(atspi focused "$app")" = "$1" ]; }
    # The real pointer picks a cell, and the arrow keys move on from it.
    click_at $((4 * 61 + 30)) $((171 + 16))
    await 20 focused_is $'table cell\t'"${prefix}5, in use, host05.lab" ||
        fail "after a click on host 5 the focus is on: $(atspi focused "$app")"
    # The console's click report, read as its description.
    reported() { atspi description "$app" "Search progress" | grep -qxF "$1"; }
    await 20 reported "IP:${prefix}5 >>>>  host05.lab is using it." ||
        fail "the console reads: $(atspi description "$app" "Search progress")"
    xdotool key Right
    await 20 focused_is $'table cell\t'"${prefix}6, free" ||
        fail "after Right the focus is on: $(atspi focused "$app")"
    # Tab goes from the address box to the link, which turns black; Enter opens its page, and
    # so does its press action.
    click_at 690 60
    away
    button_look() { shot focus && "$here/pixels.py" region "$work/focus.ppm" $(on_screen "$@"); }
    search_box=(756 29 106 43) close_box=(865 29 46 43)
    unfocused_search=$(button_look "${search_box[@]}") unfocused_close=$(button_look "${close_box[@]}")
    xdotool key Tab
    await 20 focused_is $'link\tLumvex help' ||
        fail "Tab from the address box went to: $(atspi focused "$app")"
    link_ink() { shot link && "$here/pixels.py" count "$work/link.ppm" $((X + 598)) $((Y + 25)) 134 15 000000; }
    await 20 eval '[ "$(link_ink)" -gt 0 ]' || fail "the focused link is not black"
    xdotool key Return
    await 50 test -s "$work/opened" || fail "Enter on the link opened nothing"
    [ "$(cat "$work/opened")" = "$want" ] || fail "Enter on the link opened $(cat "$work/opened"), not $want"
    atspi press "$app" "Lumvex help" || fail "the link has no press action"
    await 50 eval '[ "$(wc -l <"$work/opened")" = 2 ]' || fail "the link's press action opened nothing"
    # Tab from the link goes to Close, and Shift+Tab from the address box to Search: the focus
    # frame of each changes the button's pixels.
    await 20 focused_is $'link\tLumvex help' || fail "the link lost the focus: $(atspi focused "$app")"
    xdotool key Tab
    await 20 focused_is $'push button\tClose' || fail "Tab from the link went to: $(atspi focused "$app")"
    await 20 eval '[ "$(button_look "${close_box[@]}")" != "$unfocused_close" ]' ||
        fail "the focus on Close changes none of its pixels"
    click_at 690 60
    away
    await 20 focused_is $'text\tLocal IP' || fail "a click on the address box focused: $(atspi focused "$app")"
    xdotool key shift+Tab
    await 20 focused_is $'push button\tSearch' ||
        fail "Shift+Tab from the address box went to: $(atspi focused "$app")"
    await 20 eval '[ "$(button_look "${search_box[@]}")" != "$unfocused_search" ]' ||
        fail "the focus on Search changes none of its pixels"
    click_at "${close_header[@]}"
    ends_cleanly "the header's close button"
    ;;
overview)
    start
    # Tile (col, row) of a map of COLS x ROWS in the grid's place: its left, top, width, height.
    tile() {
        local w=$((916 / $3 - 1)) h=$((562 / $4 - 1))
        echo $(($1 * (w + 1))) $((171 + $2 * (h + 1))) $w $h
    }
    # The colour of a tile's pixel at DX from its left, half way down (clear of its text, which
    # is at the left, and of the focus frame along its edges).
    tile_fill() {
        local left top w h
        read -r left top w h <<<"$(tile "$1" "$2" "$3" "$4")"
        "$here/pixels.py" pixel "$work/$6.ppm" $((X + left + $5)) $((Y + top + h / 2))
    }
    cell_is() { # shot host rgb
        "$here/pixels.py" cells "$work/$1.ppm" "$X" "$Y" | grep -qx "$2 $3"
    }
    opened() { shot grid && cell_is grid "$1" "$2"; }
    overview_shows() { shot map && [ "$(tile_fill "$@" map)" = ff8000 ]; }
    # The pointer rests on the header's blank, where no tile shows its tooltip.
    rest() { point_at 420 78; }
    type_address "$LAB_SCANNER_IP/22"
    enabled=$(search_button_look)
    click_at "${search[@]}"
    rest
    await 600 search_button_looks "$enabled" || fail "the /22 search did not end"
    # 10.77.3.0/24, the last of two by two: host 100 in use (its two columns), the rest free.
    overview_shows 1 1 2 2 1 || fail "the tile of 10.77.3.0/24 is $(tile_fill 1 1 2 2 1 map), not in use"
    [ "$(tile_fill 1 1 2 2 200 map)" = afffa2 ] || fail "the tile of 10.77.3.0/24 is not free beyond its share"
    [ "$(tile_fill 0 1 2 2 1 map)" = afffa2 ] || fail "the tile of 10.77.2.0/24 shows a host in use"
    read -r left top w h <<<"$(tile 1 1 2 2)"
    click_at $((left + w / 2)) $((top + h / 2))
    rest
    await 50 opened 100 ff8000 || fail "a click on 10.77.3.0/24 did not open its grid"
    cell_is grid 101 afffa2 || fail "host 101 of 10.77.3.0/24 is not free"
    xdotool key Escape
    await 50 overview_shows 1 1 2 2 1 || fail "Escape did not return to the overview"
    xdotool key Left Return
    await 50 opened 100 afffa2 || fail "Left and Enter did not open 10.77.2.0/24"
    xdotool key Escape Up Return
    await 50 opened 7 ff8000 || fail "Up and Enter did not open 10.77.0.0/24"
    click_at 260 31 # the header's back link
    rest
    await 50 overview_shows 1 1 2 2 1 || fail "the back link did not return to the overview"
    type_address "$LAB_SCANNER_IP/16"
    click_at "${search[@]}"
    rest
    await 600 search_button_looks "$enabled" || fail "the /16 search did not end"
    # 10.77.200.0/24 is tile 200 of sixteen by sixteen: column 8, row 12.
    overview_shows 8 12 16 16 0 || fail "the tile of 10.77.200.0/24 is $(tile_fill 8 12 16 16 0 map)"
    read -r left top w h <<<"$(tile 8 12 16 16)"
    click_at $((left + w / 2)) $((top + h / 2))
    rest
    await 50 opened 42 ff8000 || fail "a click on 10.77.200.0/24 did not open its grid"
    click_at "${close_header[@]}"
    ends_cleanly "the header's close button"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
echo "PASS: window $mode"
