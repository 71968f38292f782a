# Sourced by the lab tests of lumvex-scan --watch, after processes.sh and cli_checks.sh.
#   watch_start NAME ARGS...  lumvex-scan --watch ARGS (under run_as) in the background, events in
#                             $work/NAME, stderr in $work/NAME.err; returns once it listens
#   watch_stop NAME           SIGTERM; fails unless it ends with status 0 within 5 s
#   awaits NAME FILE PATTERN [SECONDS]  waits (default 10 s) for a line of FILE matching PATTERN
#   speak HOST_NS             the host's kernel resolves the scanner again: one ARP request
#   log_sockets               the system log's and the journal's sockets of the test's own
declare -A watch_pids=()

watch_start() {
    local name=$1
    shift
    "${run_as[@]}" "$lumvex" --watch --no-names "$@" >"$work/$name" 2>"$work/$name.err" &
    watch_pids[$name]=$!
    pids+=("$!")
    awaits "$name" "$work/$name.err" '^lumvex-scan: watching ' 30
}

watch_stop() {
    local pid=${watch_pids[$1]} status
    signal_children TERM "$pid"
    for _ in $(seq 50); do is_child "$pid" || break; sleep 0.1; done
    if is_child "$pid"; then
        echo "$1: still running 5 s after SIGTERM"; kill -KILL "$pid"; fail=1; return
    fi
    wait "$pid"; status=$?
    [ "$status" = 0 ] || { echo "$1: exit $status after SIGTERM: $(tail -3 "$work/$1.err")"; fail=1; }
}

awaits() {
    local name=$1 file=$2 pattern=$3 seconds=${4:-10}
    for _ in $(seq $((seconds * 10))); do
        grep -qE -- "$pattern" "$file" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "$name: no line like '$pattern' within $seconds s; it has:"; cat "$file"
    [ "$file" = "$work/$name.err" ] || { echo "stderr:"; cat "$work/$name.err"; }
    fail=1
    return 1
}

# An empty neighbour table makes the kernel ask by broadcast; a datagram to the discard port
# makes it ask at all.
speak() {
    ip -n "$1" neigh flush all
    ip netns exec "$1" bash -c "echo > /dev/udp/$LAB_SCANNER_IP/9"
}

# The MAC of host N in the lab.
lab_mac() { printf '%s%02x' "$LAB_MAC_PREFIX" "$1"; }

# The system log's socket and the journal's, each a datagram socket of the test's own whose
# messages go to $work/log and $work/journal (log_sockets.py); from here on $lumvex runs in a
# mount namespace of its own where /dev/log and /run/systemd/journal/socket are they, so that
# nothing reaches the machine's log or journal.
log_sockets() {
    mkdir -p "$work/dev" "$work/journal-dir"
    python3 "$here/log_sockets.py" syslog "$work/dev/log" "$work/log" &
    pids+=($!)
    python3 "$here/log_sockets.py" journal "$work/journal-dir/socket" "$work/journal" &
    pids+=($!)
    await 50 test -S "$work/dev/log" || { echo "no log socket"; return 1; }
    await 50 test -S "$work/journal-dir/socket" || { echo "no journal socket"; return 1; }
    # The program's /dev: the log socket and the devices it uses; its /run: the journal's socket.
    for device in null zero urandom; do touch "$work/dev/$device"; done
    cat >"$work/lumvex-scan" <<EOF2
#!/bin/bash
exec unshare --mount --propagation private bash -c '
    for device in null zero urandom; do mount --bind /dev/\$device "$work/dev/\$device"; done
    mount --bind "$work/dev" /dev && mount -t tmpfs tmpfs /run &&
    mkdir -p /run/systemd/journal && mount --bind "$work/journal-dir" /run/systemd/journal &&
    exec "\$0" "\$@"' "$lumvex" "\$@"
EOF2
    chmod +x "$work/lumvex-scan"
    lumvex=$work/lumvex-scan
}
