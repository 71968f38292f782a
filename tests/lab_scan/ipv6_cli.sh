#!/usr/bin/env bash
# Inside a lab with --ipv6 --hosts 1,7,23 --ipv6-only 9 --ipv6-twin 7 --ignores-echo6 23: a
# scan lists each host's IPv6 addresses with their kinds, host 23 (deaf to echo to all nodes)
# by its listener report, host 9 (no IPv4) as ipv6-only, and fd77::7 (two MACs) as a conflict;
# --check of an IPv6 address finds it in use (with both MACs for fd77::7) or free;
# once host 9's address was replaced by another of its prefix, the new one is temporary; the
# watch tells a new address and a second MAC probing for it; without privilege the neighbour
# table alone is read, and said so.
# Usage: ipv6_cli.sh LUMVEX_SCAN
set -u
lumvex=$1
. "$(dirname "$0")/../unprivileged.sh"
. "$(dirname "$0")/../processes.sh"
. "$(dirname "$0")/cli_checks.sh"
mac() { echo "$LAB_MAC_PREFIX$(printf %02x "$1")"; }
twin_mac=${LAB_IPV6_TWIN_MAC_PREFIX}07

scan tsv --all --no-names --format tsv "${LAB_PREFIX}0/24"
[ "$rc" = 0 ] || { echo "tsv: exit $rc: $(cat "$work/tsv.err")"; fail=1; }
# The address's row (or the ipv6-only row of a MAC): FLAGS and IPV6.
while read -r key field want; do
    if [[ $key == *:* ]]; then
        got=$(awk -F'\t' -v m="$key" '$2 == "ipv6-only" && $3 == m' "$work/tsv" | cut -f"$field")
    else
        got=$(row tsv "$LAB_PREFIX$key" | cut -f"$field")
    fi
    [[ ,$got, == *,$want,* ]] || { echo "$key: field $field is '$got', expected $want in it"; fail=1; }
done <<EOF2
1 11 fe80::6c:76ff:fe00:1
1 11 fd77::1
7 8 conflict
7 11 fd77::7
23 11 fe80::6c:76ff:fe00:17
$(mac 9) 11 fd77::9
$(mac 9) 11 fe80::6c:76ff:fe00:9
$twin_mac 8 conflict
EOF2

scan json --no-names --format json "${LAB_PREFIX}0/24"
python3 - "$work/json" "$(mac 1)" "$(mac 7)" "$twin_mac" <<'EOF2' || fail=1
import json, sys
hosts = {h["mac"]: h for h in json.load(open(sys.argv[1]))["hosts"]}
one, seven, twin = sys.argv[2:5]
kinds = {i["address"]: i["kind"] for i in hosts[one]["ipv6"]}
assert kinds == {"fe80::6c:76ff:fe00:1": "link-local", "fd77::1": "unique-local"}, kinds
clash = [i for i in hosts[seven]["ipv6"] if i["address"] == "fd77::7"][0]
assert sorted(clash["conflict_macs"]) == sorted([seven, twin]), clash
assert hosts[twin]["state"] == "ipv6-only" and "conflict" in hosts[twin]["flags"], hosts[twin]
assert all(i["temporary"] is False and i["seen"] for h in hosts.values() for i in h["ipv6"])
EOF2

# --check ADDRESS6: STATUS, and each line's STATE and MAC.
while read -r address status want; do
    scan check6 --check "$address"
    [ "$rc" = "$status" ] || { echo "--check $address: exit $rc, expected $status: $(cat "$work/check6.err")"; fail=1; }
    got=$(cut -f2,3 "$work/check6" | sort | paste -sd' ' | tr '\t' ' ' | sed 's/ *$//')
    [ "$got" = "$want" ] || { echo "--check $address: '$got', expected '$want'"; fail=1; }
done <<EOF2
fd77::1 3 in-use $(mac 1)
fd77::7 3 conflict $(mac 7) conflict $twin_mac
fd77::77 0 free 
EOF2

# Host 9 gives its address up for another of the same prefix, as a temporary one is replaced.
ip -n "${LAB_NS_PREFIX}h9" addr del fd77::9/64 dev eth0
ip -n "${LAB_NS_PREFIX}h9" addr add fd77::9:1/64 dev eth0
# And this machine's neighbour entry of the old one has aged away.
ip -6 neigh del fd77::9 dev eth0
scan again --no-names --format json "${LAB_PREFIX}0/24"
python3 - "$work/again" "$(mac 9)" <<'EOF2' || fail=1
import json, sys
host = [h for h in json.load(open(sys.argv[1]))["hosts"] if h["mac"] == sys.argv[2]][0]
marks = {i["address"]: i["temporary"] for i in host["ipv6"]}
assert marks == {"fe80::6c:76ff:fe00:9": False, "fd77::9:1": True}, marks
EOF2

# The watch: host 1 takes fd77::99 (its duplicate-address probes, repeated, are heard), then
# host 7 probes for it too, and host 1 defends it.
"$lumvex" --watch --no-names "${LAB_PREFIX}0/24" >"$work/watch" 2>"$work/watch.err" &
pids+=($!)
await 100 grep -q "hearing IPv6" "$work/watch.err" ||
    { echo "watch: not hearing IPv6: $(cat "$work/watch.err")"; fail=1; }
for host in 1 7; do
    # Three probes, 200 ms apart rather than a second.
    ip netns exec "${LAB_NS_PREFIX}h$host" sysctl -q -w net.ipv6.conf.eth0.accept_dad=1 \
        net.ipv6.conf.eth0.dad_transmits=3 net.ipv6.neigh.eth0.retrans_time_ms=200
done
event() { awk -F'\t' -v k="$1" -v m="$2" -v p="$3" '$2 == k && $3 == "fd77::99" && $4 == m && $5 == p' "$work/watch" | grep -q .; }
ip -n "${LAB_NS_PREFIX}h1" addr add fd77::99/64 dev eth0
await 100 event new "$(mac 1)" "" || { echo "watch: no new fd77::99: $(cat "$work/watch")"; fail=1; }
# Host 7 probes only once host 1 holds the address: a probe of host 1's heard while its own
# probing waits to begin would end it before it sent one.
settled() { ! ip -n "${LAB_NS_PREFIX}h1" -6 addr show dev eth0 tentative | grep -q fd77::99; }
await 100 settled || { echo "host 1 has not taken fd77::99"; fail=1; }
ip -n "${LAB_NS_PREFIX}h7" addr add fd77::99/64 dev eth0
await 100 event conflict "$(mac 7)" "$(mac 1)" ||
    { echo "watch: no conflict for fd77::99: $(cat "$work/watch")"; fail=1; }
signal_children TERM "${pids[@]}"

run_as=("${unprivileged[@]}")
scan nobody --no-names --format tsv "${LAB_PREFIX}0/24"
[ "$rc" = 0 ] || { echo "unprivileged: exit $rc: $(cat "$work/nobody.err")"; fail=1; }
grep -q "IPv6 from the neighbour table alone" "$work/nobody.err" ||
    { echo "unprivileged: not said that the neighbour table alone was read: $(cat "$work/nobody.err")"; fail=1; }

[ "$fail" = 0 ] && echo "IPv6 addresses listed per MAC with kinds, the IPv6-only host and the conflict"
exit "$fail"
