#!/usr/bin/env bash
# Inside a wide lab (--prefix-len 16): lumvex-scan ADDRESS/LEN scans that prefix of the /16,
# from the whole /16 down to a /30, and lists exactly its host addresses with --all, or those
# in use, with their MACs; LEN is 24 when left out. A run of the /16 leaves a history record
# for each /24 that holds a host. A prefix shorter than /16 or longer than /30 is refused
# (exit 2, the reason on stderr) and nothing is sent.
# Usage: wide_cli.sh LUMVEX_SCAN PREFIX...  (the prefixes to list with --all besides the /16)
set -u
lumvex=$1
shift
. "$(dirname "$0")/../processes.sh"
. "$(dirname "$0")/../recorder.sh"
. "$(dirname "$0")/cli_checks.sh"
sixteen=$LAB_SCANNER_IP/16

scan names "$sixteen"
listed names "$sixteen" "$LAB_ADDRESSES" "$LAB_MAC_PREFIX"

# That one run is the first of each /24 that holds a host.
scan history --history
for net in $(for a in ${LAB_ADDRESSES//,/ }; do echo "${a%.*}.0/24"; done | sort -u); do
    # The network's key is the /24, then what tells two such networks apart.
    awk -F'\t' -v net="$net" '($1 == net || index($1, net " ") == 1) && $2 == "1 runs"' \
        "$work/history" | grep -q . ||
        { echo "--history: no single run of $net: $(cat "$work/history")"; fail=1; }
done

for prefix in "$sixteen" "$@"; do
    scan all --all --no-names "$prefix"
    [[ $prefix == */* ]] || prefix=$prefix/24
    listed all "$prefix" "$LAB_ADDRESSES" "$LAB_MAC_PREFIX" --all
done

record_start refusals || fail=1
for len in 15 31; do refused 2 "" --all --no-names "$LAB_SCANNER_IP/$len"; done
record_stop refusals
[ "$(record_field refusals requests)" = 0 ] ||
    { echo "refused prefixes sent $(record_field refusals requests) ARP requests"; fail=1; }

[ "$fail" = 0 ] && echo "every prefix listed as the lab has it: $sixteen $*"
exit "$fail"
