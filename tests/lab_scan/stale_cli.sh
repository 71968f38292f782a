#!/usr/bin/env bash
# Inside a lab with hosts 1 and 5: host 5 answers a scan, then the scanner scans again
# without privilege while host 5's neighbour entry is still REACHABLE (the cache flush needs
# privilege), so the entry's confirmation predates the scan.
#   off:  host 5 is switched off. It still counts in use, but stderr names it as answered
#         only from the cache; host 1, still there, answers in the present and is not named.
#   echo: host 5 drops the scan's UDP datagram. Where ping sockets are allowed its echo
#         reply is an answer of the present; where they are not, it is named.
set -u
scan=$1 mode=$2
. "$(dirname "$0")/../unprivileged.sh"
fail=0
err=/tmp/lumvex-stale-err.$$
trap 'rm -f "$err"' EXIT
note=
scan_again() { # expect-host-5-named(yes|no)
    local out rc
    ip -4 neigh show "${LAB_PREFIX}5" | grep -q REACHABLE || { echo "the entry is no longer REACHABLE"; exit 1; }
    out=$("${unprivileged[@]}" "$scan" --no-names 2>"$err"); rc=$?
    [ "$rc" = 0 ] || { echo "exit $rc"; fail=1; }
    for n in 1 5; do
        grep -q "^${LAB_PREFIX}$n	in-use" <<<"$out" || { echo "host $n not counted in use: $out"; fail=1; }
    done
    note=$(grep "in use only by the ARP cache" "$err")
    grep -Eq "(: |, )${LAB_PREFIX}(1|250) \(" <<<"$note" && { echo "a present host named: $note"; fail=1; }
    if [ "$1" = yes ]; then
        grep -Eq "(: |, )${LAB_PREFIX}5 \([0-9]+\.[0-9] s ago\)" <<<"$note" || { echo "host 5 not named: $(cat "$err")"; fail=1; }
    else
        [ -z "$note" ] || { echo "host 5 named although it answered: $note"; fail=1; }
    fi
}

first=$("${unprivileged[@]}" "$scan" --no-names 2>"$err") || { echo "first scan failed"; cat "$err"; exit 1; }
grep -q "^${LAB_PREFIX}5	in-use" <<<"$first" || { echo "host 5 not in use at first: $first"; exit 1; }
grep -q "ARP cache" "$err" && { echo "first scan: cache-only answers: $(cat "$err")"; fail=1; }

case $mode in
off)
    ip netns exec "${LAB_NS_PREFIX}h5" ip link set eth0 down
    scan_again yes ;;
echo)
    ip netns exec "${LAB_NS_PREFIX}h5" nft -f - <<'NFT' || { echo "nft failed"; exit 1; }
table inet lvxdrop {
    chain input {
        type filter hook input priority 0;
        udp dport 9 drop
    }
}
NFT
    sysctl -qw net.ipv4.ping_group_range="0 2147483647"
    scan_again no
    sysctl -qw net.ipv4.ping_group_range="1 0"
    scan_again yes ;;
*) echo "mode off or echo"; exit 2 ;;
esac
[ "$fail" = 0 ] && echo "$mode: as expected${note:+; $note}"
exit "$fail"
