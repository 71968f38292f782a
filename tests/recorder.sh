# Sourced after processes.sh by lab test scripts that count the ARP requests the scanner sends:
# the lab's recorder ($LAB_RECORD) on one of the scanner's links.
#   record_start NAME [IFACE]  starts recorder NAME on IFACE's link (default eth0); returns once
#                              it listens, or fails with a message after 10 s
#   record_stop NAME           stops it (TERM, then KILL after 5 s, with a message)
#   record_field NAME KEY      requests, broadcast, dropped, max_in_one_second or
#                              max_in_five_seconds from its report
declare -A record_pids=()

record_start() {
    local name=$1 iface=${2:-eth0}
    $LAB_RECORD "$iface" >"$work/record-$name" 2>"$work/record-$name.err" &
    record_pids[$name]=$!
    pids+=("$!")
    for _ in $(seq 100); do
        grep -qx ready "$work/record-$name" && return 0
        is_child "${record_pids[$name]}" || break
        sleep 0.1
    done
    echo "the ARP recorder on $iface did not start within 10 s: $(cat "$work/record-$name.err")"
    return 1
}

record_stop() {
    local pid=${record_pids[$1]}
    signal_children TERM "$pid"
    for _ in $(seq 50); do
        is_child "$pid" || break
        sleep 0.1
    done
    if is_child "$pid"; then
        echo "the ARP recorder $1 did not stop within 5 s"
        kill -KILL "$pid"
    fi
    wait "$pid" 2>/dev/null
}

record_field() { sed -n "s/^$2 //p" "$work/record-$1"; }
