#!/usr/bin/env bash
# Inside a lab: lumvex-scan --rate PPS, and --rate 30/5s, still find every host (a late one
# too) while the ARP recorder on the scanner's link never sees more than PPS requests within
# one second, nor more than 30 within five, nor fewer requests than the addresses asked about.
# Usage: rate_cli.sh LUMVEX_SCAN PPS
set -u
lumvex=$1 rate=$2
. "$(dirname "$0")/../processes.sh"
. "$(dirname "$0")/../recorder.sh"
. "$(dirname "$0")/cli_checks.sh"
# A /27 keeps the paced run short (its 30 addresses at two requests each, four to those the
# history knows, PPS a second) while it still spans several seconds of requests.
prefix=${LAB_PREFIX}1/27
hosts=30

# Scans paced by --rate RATE and checks the recorder's count KEY against most.
paced_scan() {
    local name=$1 rate=$2 key=$3 bound=$4
    record_start "$name" || exit 1
    scan "$name" --all --no-names --rate "$rate" "$prefix"
    record_stop "$name"
    listed "$name" "$prefix" "$LAB_ADDRESSES" "$LAB_MAC_PREFIX" --all
    local sent most
    sent=$(record_field "$name" requests) most=$(record_field "$name" "$key")
    # Every host address is asked at least once.
    [ "${sent:-0}" -ge "$hosts" ] || { echo "--rate $rate: only ${sent:-no} requests recorded"; fail=1; }
    [ "${most:-$((bound + 1))}" -le "$bound" ] || { echo "--rate $rate: ${most:-?} for $key"; fail=1; }
    [ "$(record_field "$name" dropped)" = 0 ] ||
        { echo "the recorder dropped $(record_field "$name" dropped) requests"; fail=1; }
    [ "$fail" = 0 ] && echo "--rate $rate: every host found, $sent requests, $key $most"
}

paced_scan paced "$rate" max_in_one_second "$rate"
# A switch's ARP throttle that counts over five seconds: the first 30 go at once, the rest
# only as the window lets them.
paced_scan window 30/5s max_in_five_seconds 30
exit "$fail"
