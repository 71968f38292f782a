#!/usr/bin/env bash
# Inside a lab with --router6 --hosts 1: host 1 forms a stable and a temporary address from the
# router's prefix, prefers the temporary one (it answers the echo from it), and a scan lists
# both: the temporary one heard, the stable one asked for by the address its MAC makes.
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
got=$(row tsv "${LAB_PREFIX}1" | cut -f9)
for want in fe80::6c:76ff:fe00:1 "$stable" "$temporary"; do
    [[ ,$got, == *,$want,* ]] || { echo "host 1: IPV6 '$got' lacks $want"; fail=1; }
done

[ "$fail" = 0 ] && echo "host 1's stable ($stable) and temporary ($temporary) addresses are listed"
exit "$fail"
