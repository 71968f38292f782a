#!/usr/bin/env bash
# Inside a lab with --gateway: the lab /24 lies behind the router, so a scan of it sends
# nothing, prints no address and exits 1 with the reason, naming what the scanner's interface
# does connect, on both methods.
set -u
scan=$1
fail=0
counters() {
    for counter in arp_from_scanner ip_from_scanner; do
        ip netns exec "$LAB_ROUTER_NS" nft list counter netdev lvx "$counter" | grep -o 'packets [0-9]*'
    done
}
. "$(dirname "$0")/../unprivileged.sh"
for method in fast unprivileged; do
    run=("$scan" --all --no-names "${LAB_PREFIX}1")
    [ "$method" = unprivileged ] && run=("${unprivileged[@]}" "${run[@]}")
    before=$(counters)
    out=$("${run[@]}" 2>/tmp/lumvex-offlink-err.$$); rc=$?
    err=$(cat /tmp/lumvex-offlink-err.$$); rm -f /tmp/lumvex-offlink-err.$$
    [ "$rc" = 1 ] || { echo "$method: exit $rc, expected 1"; fail=1; }
    [ -z "$out" ] || { echo "$method: printed addresses: $out"; fail=1; }
    grep -qxF "lumvex-scan: ${LAB_PREFIX}0/24 is not directly connected to this machine: nothing was probed ($LAB_SCANNER_IFACE connects ${LAB_SCANNER_IP%.*}.0/24)" <<<"$err" \
        || { echo "$method: no reason on stderr: $err"; fail=1; }
    [ "$(counters)" = "$before" ] || { echo "$method: the router saw packets: $before -> $(counters)"; fail=1; }
done
[ "$fail" = 0 ] && echo "off-link network: nothing sent, nothing printed, exit 1"
exit "$fail"
