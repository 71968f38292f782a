#!/usr/bin/env bash
# Inside a lab with --tagged addresses, answered only by replies with an 802.1Q tag: a reply of
# another VLAN (VID 1..4094) leaves its address free, a priority-tagged one (VID 0) is the
# link's own and makes it in use, on the fast path and the unprivileged one alike; --check
# agrees. The kernel, with no VLAN device on the link, clears a priority tag and takes the
# reply as untagged (the neighbour entry goes REACHABLE), and marks a frame of another VID as
# for another host, which ARP drops; so the unprivileged path tells them apart as well.
# Usage: tagged_cli.sh LUMVEX_SCAN
set -u
lumvex=$1
. "$(dirname "$0")/../unprivileged.sh"
. "$(dirname "$0")/../processes.sh"
. "$(dirname "$0")/cli_checks.sh"
[ -n "$LAB_TAGGED" ] || { echo "the lab has no --tagged address"; exit 1; }

for method in fast unprivileged; do
    run_as=()
    [ "$method" = fast ] || run_as=("${unprivileged[@]}")
    scan "$method" --all --no-names
    [ "$rc" = 0 ] || { echo "$method: exit $rc: $(cat "$work/$method.err")"; fail=1; }
    grep -q "$method method" "$work/$method.err" || { echo "not the $method method: $(cat "$work/$method.err")"; fail=1; }
done
run_as=()
while IFS== read -r n vid; do
    address=$LAB_PREFIX$n state=free mac= status=0
    [ "$vid" != 0 ] || state=in-use mac=$LAB_TAGGED_MAC_PREFIX$(printf %02x "$n") status=3
    for method in fast unprivileged; do
        [ "$(row "$method" "$address" | cut -f1-3)" = "$address"$'\t'"$state"$'\t'"$mac" ] ||
            { echo "$method: VID $vid: '$(row "$method" "$address")', expected $state '$mac'"; fail=1; }
    done
    checked "$address" "$status" "$state" "$mac"
done <<<"$LAB_TAGGED"

[ "$fail" = 0 ] && echo "tagged replies: ${LAB_TAGGED//$'\n'/ }: another VLAN free, a priority tag in use"
exit "$fail"
