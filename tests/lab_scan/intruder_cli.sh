#!/usr/bin/env bash
# Inside a lab with --intruder: another stack answers for the scanner's own address. On the
# fast path a run with --all keeps the address in use with this machine's MAC and flags the
# conflict, and every format names both MACs (conflict_cli.sh); without privilege the run still
# ends well and shows the address in use (that path cannot see a conflict).
# Usage: intruder_cli.sh LUMVEX_SCAN
set -u
lumvex=$1
. "$(dirname "$0")/../unprivileged.sh"
. "$(dirname "$0")/../processes.sh"
. "$(dirname "$0")/cli_checks.sh"
address=$LAB_SCANNER_IP
own_mac=$LAB_MAC_PREFIX$(printf %02x "${address##*.}")

# The method, the fields of the address's row to compare (state, MAC, flags) and their values.
while read -r method fields want; do
    run_as=()
    [ "$method" = fast ] || run_as=("${unprivileged[@]}")
    scan "$method" --all --no-names --format tsv
    [ "$rc" = 0 ] || { echo "$method: exit $rc: $(cat "$work/$method.err")"; fail=1; }
    grep -q "$method method" "$work/$method.err" || { echo "not the $method method: $(cat "$work/$method.err")"; fail=1; }
    got=$(row "$method" "$address" | cut -f"$fields" | tr '\t' ' ')
    [ "$got" = "$want" ] || { echo "$method: $address: '$got', expected '$want'"; fail=1; }
done <<EOF
fast 2,3,8 in-use $own_mac conflict
unprivileged 2,3 in-use $own_mac
EOF
"$here/../lab_history/conflict_cli.sh" "$lumvex" "${address##*.}" "$LAB_INTRUDER_MAC" || fail=1

[ "$fail" = 0 ] && echo "the intruder on $address ($LAB_INTRUDER_MAC) is flagged on the fast path; the address stays in use"
exit "$fail"
