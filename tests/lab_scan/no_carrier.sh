#!/usr/bin/env bash
# Inside a lab with hosts 1 and 5: the scanner's cable is pulled (the bridge's end of its veth
# goes down, so eth0 is up without a carrier and the kernel drops every frame it sends). Every
# run then fails with "no carrier" and exit 1 instead of finding the network empty: --check
# prints no "free", a scan lists every address unknown and leaves the history as it was, and a
# watch's rescans while the cable is out report nobody gone, nor anybody new once it is back. A
# cable pulled and put back while a scan runs fails that scan too. An interface set down is
# called down, not "not directly connected". "unprivileged": the same without CAP_NET_RAW.
# Usage: no_carrier.sh LUMVEX_SCAN [unprivileged]
set -u
lumvex=$1
# Before processes.sh: user nobody cannot reach its private folder.
[ "${2:-}" = unprivileged ] && . "$(dirname "$0")/../unprivileged.sh"
. "$(dirname "$0")/../processes.sh"
. "$(dirname "$0")/cli_checks.sh"
. "$(dirname "$0")/watch_checks.sh"
[ "${2:-}" = unprivileged ] && run_as=("${unprivileged[@]}")
p=$LAB_PREFIX
iface=$LAB_SCANNER_IFACE
port() { ip -n "${LAB_NS_PREFIX}br" link set ps "$1"; }
carrier() { [ "$(cat "/sys/class/net/$iface/carrier" 2>/dev/null)" = "$1" ]; }
operstate() { [ "$(cat "/sys/class/net/$iface/operstate" 2>/dev/null)" = "$1" ]; }
pull() { port down; await 50 carrier 0 || { echo "$iface kept its carrier"; exit 1; }; }
# The kernel marks the link up a moment after its carrier returns (its link watch runs late
# under load): a run before that is rightly refused, so the test waits for both.
plug() {
    port up
    await 50 carrier 1 || { echo "$iface got no carrier back"; exit 1; }
    await 50 operstate up || { echo "$iface is not up again: $(cat "/sys/class/net/$iface/operstate")"; exit 1; }
}
history_now() { "${run_as[@]}" "$lumvex" --history 2>&1; }

# failed NAME WORDS: scan NAME exited 1, said WORDS on stderr and called no address free.
failed() {
    [ "$rc" = 1 ] || { echo "$1: exit $rc, expected 1: $(tail -3 "$work/$1.err")"; fail=1; }
    grep -q "$2" "$work/$1.err" || { echo "$1: no '$2' on stderr: $(cat "$work/$1.err")"; fail=1; }
    ! grep -q "	free" "$work/$1" || { echo "$1: called addresses free: $(grep -c "	free" "$work/$1")"; fail=1; }
}

scan first --no-names "${p}1"
listed first "${p}0/24" "$LAB_ADDRESSES" "$LAB_MAC_PREFIX"
history=$(history_now)

pull
scan check --check "${p}5"
failed check "no carrier\|CAP_NET_RAW"
[ -n "${2:-}" ] || grep -q "$iface has no carrier" "$work/check.err" || { echo "check: $(cat "$work/check.err")"; fail=1; }
scan pulled --all --no-names "${p}1"
failed pulled "$iface has no carrier"
# Every address unknown; this machine's own may stay in use.
rows=$(grep -c . "$work/pulled")
known=$(grep -v "	unknown" "$work/pulled" | grep -v "^$LAB_SCANNER_IP	in-use" || true)
[ "$rows" = 254 ] && [ -z "$known" ] || { echo "pulled: $rows rows, not unknown: $known"; fail=1; }
[ "$(history_now)" = "$history" ] || { echo "the history changed: $history -> $(history_now)"; fail=1; }
plug

# Pulled and put back while the probes run (paced, so that they last some seconds).
"${run_as[@]}" "$lumvex" --no-names --rate 100 "${p}1" >"$work/flap" 2>"$work/flap.err" &
flap=$!
pids+=("$flap")
awaits flap "$work/flap.err" '^lumvex-scan: .* method$' 20
pull
plug
wait "$flap"; rc=$?
failed flap "carrier"
[ "$(history_now)" = "$history" ] || { echo "the history changed: $history -> $(history_now)"; fail=1; }

# A watch rescanning every 2 s: the rescans with the cable out are skipped.
watch_start watch --format tsv --interval 2 || exit 1
pull
awaits watch "$work/watch.err" '^lumvex-scan: link down' 10
awaits watch "$work/watch.err" "could not be probed: $iface has no carrier" 10
plug
awaits watch "$work/watch.err" '^lumvex-scan: link up' 10
# Nothing can show that no event comes but the rescans themselves: three intervals, in which
# the scanner sends a rescan's requests (the bridge's port counts them).
sent() { ip -n "${LAB_NS_PREFIX}br" -s -j link show ps | python3 -c 'import json,sys; print(json.load(sys.stdin)[0]["stats64"]["rx"]["packets"])'; }
before=$(sent)
sleep 6
[ $(($(sent) - before)) -ge 254 ] || { echo "watch: no rescan after the cable came back: $before -> $(sent) frames"; fail=1; }
watch_stop watch
! grep -q "	gone	\|	new	" "$work/watch" || { echo "watch reported: $(cat "$work/watch")"; fail=1; }

ip link set "$iface" down
scan down --no-names "${p}1"
failed down "$iface is down"
scan checkdown --check "${p}5"
failed checkdown "$iface is down\|CAP_NET_RAW"

[ "$fail" = 0 ] && echo "no carrier: every run failed and said so, nothing free, no history changed"
exit "$fail"
