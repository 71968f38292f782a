#!/usr/bin/env bash
# Inside a lab with --router6 --hosts 1: host 1 forms a stable and a temporary address from the
# router's prefix, prefers the temporary one (it answers the echo from it), and a scan lists
# both: the temporary one heard, the stable one asked for by the address its MAC makes; the
# watch tells the temporary address that replaces it.
# Usage: ipv6_slaac_cli.sh LUMVEX_SCAN
set -u
lumvex=$1
. "$(dirname "$0")/../processes.sh"
. "$(dirname "$0")/cli_checks.sh"
host=${LAB_NS_PREFIX}h1
formed() { ip -n "$host" -6 addr show dev eth0 | awk -v k="$1" '$0 ~ k {split($2, a, "/"); print a[1]}'; }
await 100 test -n "$(formed temporary)" || { echo "host 1 formed no temporary address"; fail=1; }
temporary=$(formed temporary)
stable=$(formed mngtmpaddr)

scan tsv --no-names --format tsv "${LAB_PREFIX}0/24"
[ "$rc" = 0 ] || { echo "tsv: exit $rc: $(cat "$work/tsv.err")"; fail=1; }
got=$(row tsv "${LAB_PREFIX}1" | cut -f11)
for want in fe80::6c:76ff:fe00:1 "$stable" "$temporary"; do
    [[ ,$got, == *,$want,* ]] || { echo "host 1: IPV6 '$got' lacks $want"; fail=1; }
done

# The watch: host 1's temporary address is replaced (given up; the router's next advertisement
# makes another), and the new one's duplicate-address probe is heard as a new address.
ip netns exec "$host" sysctl -q -w net.ipv6.conf.eth0.accept_dad=1 \
    net.ipv6.conf.eth0.dad_transmits=1 net.ipv6.neigh.eth0.retrans_time_ms=200
"$lumvex" --watch --no-names "${LAB_PREFIX}0/24" >"$work/watch" 2>"$work/watch.err" &
pids+=($!)
await 100 grep -q "hearing IPv6" "$work/watch.err" ||
    { echo "watch: not hearing IPv6: $(cat "$work/watch.err")"; fail=1; }
ip -n "$host" addr del "$temporary/64" dev eth0
replaced() { [ -n "$(formed temporary)" ] && [ "$(formed temporary)" != "$temporary" ]; }
# The router advertises at most 4 s apart.
await 100 replaced || { echo "host 1 made no new temporary address"; fail=1; }
told() { awk -F'\t' -v a="$(formed temporary)" '$2 == "new" && $3 == a' "$work/watch" | grep -q .; }
await 50 told || { echo "watch: no new $(formed temporary): $(cat "$work/watch")"; fail=1; }
signal_children TERM "${pids[@]}"

[ "$fail" = 0 ] && echo "host 1's stable ($stable) and temporary ($temporary) addresses are listed; its next temporary one is new in the watch"
exit "$fail"
