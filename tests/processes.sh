# Sourced by the test scripts that start real processes of the program: a scratch folder with
# a private runtime folder (so a test never meets a real instance) and a private history, the
# processes to end on exit, and a bounded wait.
work=$(mktemp -d)
pids=()
# is_child PID: PID is still a child of this shell. The shell reaps a child the moment it ends,
# and with labs side by side the kernel soon gives its number to a process of another test: a
# remembered pid is signalled only while this holds.
is_child() {
    local stat parent
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    read -r _ parent _ <<<"${stat##*) }"
    [ "$parent" = "$$" ]
}
# signal_children SIGNAL PID...: signals those of the PIDs that are still this shell's children.
signal_children() {
    local signal=$1 pid
    shift
    for pid in "$@"; do
        is_child "$pid" && kill "-$signal" "$pid" 2>/dev/null
    done
    return 0
}
cleanup() {
    signal_children TERM "${pids[@]}"
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR=$work/run
# A history of past scans of its own, so what other tests' scans left there shows nowhere.
export XDG_STATE_HOME=$work/state

# Runs a command up to $1 times, a tenth of a second apart, until it succeeds.
await() {
    local tries=$1
    shift
    for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
    return 1
}

# start_x ARG...: starts Xvfb with ARG... on a display number no other X server of the
# machine holds and sets display (":N"); fails, its reasons in $work/xvfb.log, when none
# starts. A lab is a network namespace with abstract sockets of its own, where -displayfd
# finds display 0 free for every lab, and servers on one number compile their keymaps into
# one file of the machine's and fail. The lock file in the shared /tmp keeps a number to one
# server; Xvfb makes it only for a number it is given. Numbers from 10: servers that find
# their own take the lowest free in their namespace, and may not honour the lock.
start_x() {
    local first=$((RANDOM % 100)) number try server
    trap 'x_ready=1' USR1
    for try in $(seq 0 99); do
        number=$((10 + (first + try) % 100)) x_ready=0
        # With USR1 ignored from its start, Xvfb signals its parent once it takes clients.
        (trap '' USR1; exec Xvfb ":$number" "$@" 2>"$work/xvfb.log") &
        server=$!
        for _ in $(seq 400); do
            [ "$x_ready" = 0 ] && is_child "$server" || break
            sleep 0.05
        done
        if [ "$x_ready" = 1 ]; then
            pids+=("$server")
            mv "$work/xvfb.log" "$work/xvfb-$number.log"
            display=:$number
            return 0
        fi
        signal_children TERM "$server"
        grep -q "already active" "$work/xvfb.log" || return 1
    done
    return 1
}

# Starts the program $1 (its stderr appended to $2) and finds its shown window: sets app and
# window; fails when no window shows within 20 s.
start_window() {
    "$1" 2>>"$2" &
    app=$!
    pids+=("$app")
    window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$app" | head -1)
    [ -n "$window" ]
}
