#!/usr/bin/env bash
# Inside a lab with --ignores-zero and --announce-only hosts: lumvex-scan --check finds each in
# use with its MAC, the first by the ordinary request (its counter shows the conflict probes
# dropped), the second by its announcements, as it answers no request; a --twin address with
# both MACs as a conflict; a free address is free.
# Without the capability the same --check still exits 1. A scan on the fast path lists both
# (the one that only announces used to be missed: the scan heard replies only).
# Usage: check_peers.sh LUMVEX_SCAN FREE_HOST
set -u
lumvex=$1 free=$2
. "$(dirname "$0")/../processes.sh"
. "$(dirname "$0")/cli_checks.sh"
mac_of() { printf '%s%02x' "$LAB_MAC_PREFIX" "$1"; }
dropped() {
    ip netns exec "${LAB_NS_PREFIX}h$1" nft list counter arp lvx zero_sender_dropped |
        awk '$1 == "packets" { print $2 }'
}

for n in ${LAB_IGNORES_ZERO//,/ }; do
    before=$(dropped "$n")
    checked "$LAB_PREFIX$n" 3 in-use "$(mac_of "$n")"
    [ "$(dropped "$n")" -gt "$before" ] || { echo "host $n dropped no conflict probe of --check"; fail=1; }
done
for n in ${LAB_ANNOUNCE_ONLY//,/ }; do checked "$LAB_PREFIX$n" 3 in-use "$(mac_of "$n")"; done
checked "$LAB_PREFIX$free" 0 free ""
# Two stacks on one address: a line for each MAC, both saying conflict, and a note on stderr
# (the first MAC to answer used to be the only one shown).
while IFS== read -r n twin; do
    scan check --check "$LAB_PREFIX$n"
    [ "$rc" = 3 ] || { echo "--check $LAB_PREFIX$n (twins): exit $rc, expected 3"; fail=1; }
    want=$(printf '%s\tconflict\t%s\n' "$LAB_PREFIX$n" "$(mac_of "$n")" "$LAB_PREFIX$n" "$twin" | sort)
    [ "$(cut -f1-3 "$work/check" | sort)" = "$want" ] ||
        { echo "--check $LAB_PREFIX$n (twins) printed '$(cat "$work/check")', expected '$want'"; fail=1; }
    grep -qF "address conflict: 2 MACs answered for $LAB_PREFIX$n" "$work/check.err" ||
        { echo "--check $LAB_PREFIX$n (twins): no conflict note: $(cat "$work/check.err")"; fail=1; }
done <<<"$LAB_TWINS"
scan peers --no-names
for n in ${LAB_IGNORES_ZERO//,/ } ${LAB_ANNOUNCE_ONLY//,/ }; do
    grep -q "^$LAB_PREFIX$n	in-use	$(mac_of "$n")	" "$work/peers" ||
        { echo "the scan did not list $LAB_PREFIX$n in use: $(cat "$work/peers")"; fail=1; }
done
[ -n "$LAB_IGNORES_ZERO" ] && [ -n "$LAB_ANNOUNCE_ONLY" ] && [ -n "$LAB_TWINS" ] ||
    { echo "the lab lacks a peer"; fail=1; }
for n in ${LAB_IGNORES_ZERO//,/ } ${LAB_ANNOUNCE_ONLY//,/ }; do
    "$here/check_unprivileged.sh" "$lumvex" "$n" || fail=1
done

[ "$fail" = 0 ] && echo "--check: $LAB_IGNORES_ZERO (ignores the probe) and $LAB_ANNOUNCE_ONLY (only announces) in use, ${LAB_TWINS%%=*} a conflict, $free free"
exit "$fail"
