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
prefix=$LAB_SCANNER_IP/24

record_start paced || exit 1
scan paced --all --no-names --rate "$rate" "$LAB_SCANNER_IP"
record_stop paced
listed paced "$prefix" "$LAB_ADDRESSES" "$LAB_MAC_PREFIX" --all
sent=$(record_field paced requests) most=$(record_field paced max_in_one_second)
# Every host address but the scanner's own is asked at least once.
[ "${sent:-0}" -ge 253 ] || { echo "--rate $rate: only ${sent:-no} requests recorded"; fail=1; }
[ "${most:-$((rate + 1))}" -le "$rate" ] ||
    { echo "--rate $rate: ${most:-?} requests within one second"; fail=1; }
[ "$(record_field paced dropped)" = 0 ] ||
    { echo "the recorder dropped $(record_field paced dropped) requests"; fail=1; }

[ "$fail" = 0 ] && echo "--rate $rate: every host found, $sent requests, at most $most in one second"
exit "$fail"
