#!/usr/bin/env bash
# Inside a lab with --second-link, the lab's /24 on eth0 and on eth1, each link with hosts of
# its own: --interface decides which link a scan of the /24 goes out on and whose hosts it
# finds (without it, the interface that holds the address); the other link is sent nothing.
# An unknown interface is refused (exit 2); a network that the interface is not directly
# connected to (eth0 is given a second /24 for this) fails with exit 1, and nothing is sent.
# Usage: interface_cli.sh LUMVEX_SCAN
set -u
lumvex=$1
. "$(dirname "$0")/../processes.sh"
. "$(dirname "$0")/../recorder.sh"
. "$(dirname "$0")/cli_checks.sh"
first=$LAB_SCANNER_IFACE second=$LAB_SECOND_IFACE
second_addresses=$(for n in ${LAB_SECOND_HOSTS//,/ }; do echo "$LAB_PREFIX$n"; done | paste -sd, -)
# A /24 on eth0 alone, with nothing on it but the scanner.
IFS=. read -r a b c _ <<<"$LAB_PREFIX"
other_net=$a.$b.$((c + 9)).
ip addr add "${other_net}250/24" dev "$first"

# Both links' recorders run during COMMAND ARGS...; sent_first and sent_second hold their counts.
on_both_links() {
    record_start first "$first" && record_start second "$second" || fail=1
    "$@"
    record_stop first
    record_stop second
    sent_first=$(record_field first requests) sent_second=$(record_field second requests)
}

# --interface (- for none), the address, the link that must be scanned (first: eth0, second:
# eth1), the addresses in use there and their MAC prefix.
while read -r iface address link in_use mac_prefix; do
    option=()
    [ "$iface" = - ] || option=(--interface "$iface")
    on_both_links scan "$link" --all --no-names "${option[@]}" "$address"
    listed "$link" "$address/24" "$in_use" "$mac_prefix" --all
    sent=$sent_first unsent=$sent_second
    [ "$link" = first ] || sent=$sent_second unsent=$sent_first
    [ "${sent:-0}" -ge 253 ] && [ "$unsent" = 0 ] ||
        { echo "${option[*]} $address: ${sent:-?} requests on the $link link, ${unsent:-?} on the other"; fail=1; }
done <<EOF
$second $LAB_SCANNER_IP second $second_addresses $LAB_SECOND_MAC_PREFIX
$first $LAB_SECOND_IP first $LAB_ADDRESSES $LAB_MAC_PREFIX
- $LAB_SECOND_IP second $second_addresses $LAB_SECOND_MAC_PREFIX
- $LAB_SCANNER_IP first $LAB_ADDRESSES $LAB_MAC_PREFIX
$first ${other_net}1 first ${other_net}250 $LAB_MAC_PREFIX
EOF

# Status, reason, the refused interface and address: nothing is sent on either link.
while read -r status reason iface address; do
    on_both_links refused "$status" "${reason//_/ }" --no-names --interface "$iface" "$address"
    [ "$sent_first/$sent_second" = 0/0 ] ||
        { echo "--interface $iface $address sent ARP requests: $sent_first on $first, $sent_second on $second"; fail=1; }
done <<EOF
2 lumvex-scan nosuch0 $LAB_SCANNER_IP
1 not_directly_connected $second ${other_net}1
EOF

[ "$fail" = 0 ] && echo "each link scanned by its interface: $LAB_ADDRESSES on $first, $second_addresses on $second"
exit "$fail"
