#!/usr/bin/env bash
# Inside a lab: lumvex-scan --rate PPS still finds every host (a late one too) while the ARP
# recorder on the scanner's link never sees more than PPS requests within one second, nor
# fewer requests than the addresses it had to ask about.
# Usage: rate_cli.sh LUMVEX_SCAN PPS
set -u
lumvex=$1 rate=$2
. "$(dirname "$0")/../processes.sh"
. "$(dirname "$0")/../recorder.sh"
. "$(dirname "$0")/cli_checks.sh"
# A /27 keeps the paced run short (its 30 addresses at up to four requests each, PPS a second)
# while it still spans several seconds of requests.
prefix=${LAB_PREFIX}1/27
hosts=30

record_start paced || exit 1
scan paced --all --no-names --rate "$rate" "$prefix"
record_stop paced
listed paced "$prefix" "$LAB_ADDRESSES" "$LAB_MAC_PREFIX" --all
sent=$(record_field paced requests) most=$(record_field paced max_in_one_second)
# Every host address is asked at least once.
[ "${sent:-0}" -ge "$hosts" ] || { echo "--rate $rate: only ${sent:-no} requests recorded"; fail=1; }
[ "${most:-$((rate + 1))}" -le "$rate" ] ||
    { echo "--rate $rate: ${most:-?} requests within one second"; fail=1; }
[ "$(record_field paced dropped)" = 0 ] ||
    { echo "the recorder dropped $(record_field paced dropped) requests"; fail=1; }

[ "$fail" = 0 ] && echo "--rate $rate: every host found, $sent requests, at most $most in one second"
exit "$fail"
