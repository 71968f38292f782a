#!/usr/bin/env bash
# Inside a lab whose --flaky host SLEEPER has a --wol NIC: a scan puts it in the history, the
# switch puts it to sleep (its link down), and --wake ADDRESS finds its MAC there, sends the
# magic packet in both forms (which the NIC logs as it sees them on the bridge, and wakes the
# host at the first) and reports it awake once it answers. An address the history never saw,
# and a MAC that never answers, end with 1.
# Usage: wake_cli.sh LUMVEX_SCAN SLEEPER
set -uo pipefail
scan=$1 sleeper=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../processes.sh"
fail=0
expect() { local what=$1; shift; "$@" || { echo "FAIL: $what"; fail=1; }; }
mac=$LAB_MAC_PREFIX$(printf '%02x' "$sleeper")

"$scan" --no-names >/dev/null 2>"$work/err" || { cat "$work/err"; exit 1; }
$LAB_SWITCH
expect "asleep after the switch" \
  test "$(ip -n "${LAB_NS_PREFIX}h$sleeper" -br link show eth0 | awk '{print $2}')" = DOWN

out=$("$scan" --wake "$LAB_PREFIX$sleeper" --wait 10 2>"$work/err")
status=$?
expect "woken: status $status, '$out' $(cat "$work/err")" \
  test "$status" = 0 -a "${out%after *}" = "$LAB_PREFIX$sleeper"$'\t'"$mac"$'\tawake '
seconds=${out##*after }
expect "seconds printed: '$seconds'" grep -qE '^[0-9]+\.[0-9] s$' <<<"$seconds"
expect "the link came up" \
  test "$(ip -n "${LAB_NS_PREFIX}h$sleeper" -br link show eth0 | awk '{print $2}')" = UP
expect "the frame reached the NIC" grep -qxF "ether $mac" "$LAB_WOL_LOG"
expect "the datagram reached the NIC" grep -qxF "udp 255.255.255.255 $mac" "$LAB_WOL_LOG"

"$scan" --wake "${LAB_PREFIX}99" 2>"$work/err"
expect "an address never seen: 1" test "$?" = 1
expect "an address never seen: why" grep -q "knows no MAC" "$work/err"
out=$("$scan" --wake 02:6c:76:00:00:63 --interface "$LAB_SCANNER_IFACE" --wait 2 2>/dev/null)
expect "no answer: 1" test "$?" = 1
expect "no answer: '$out'" test "$out" = $'-\t02:6c:76:00:00:63\tno answer within 2 s'
((fail == 0)) && echo "wake: both packets sent, the sleeper woke and answered"
exit "$fail"
