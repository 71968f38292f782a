#!/usr/bin/env bash
# Inside a lab of real responders: each device gets its kind with its evidence, or none, in
# tsv, json and the history. Host 5 is avahi publishing an IPP printer with a _device-info
# model, 6 minidlna, 7 a NetBIOS node, 8 a QEMU guest's MAC, 10 avahi's printer and a NetBIOS
# node at once (a contradiction), 9 says nothing.
# Usage: kinds_cli.sh LUMVEX_SCAN
set -uo pipefail
scan=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../processes.sh"
fail=0
expect() { local what=$1; shift; "$@" || { echo "FAIL: $what"; fail=1; }; }
# A pattern: minidlna's model name is its version's.
matches() { [[ $1 == $2 ]]; }

"$scan" --format tsv >"$work/run.tsv" 2>"$work/err" || { cat "$work/err"; exit 1; }
row() { awk -F'\t' -v a="$LAB_PREFIX$1" '$1 == a {print $12 "|" $13}' "$work/run.tsv"; }
while read -r host want; do
  got=$(row "$host")
  expect "host $host: '$got', not '$want'" matches "$got" "$want"
done <<'ROWS'
5 printer|mDNS _ipp._tcp; mDNS model=LaserJet 400
6 media|UPnP MediaServer; UPnP manufacturer=Justin Maggard; UPnP modelName=*
7 computer|NetBIOS server
8 virtual-machine|MAC 52:54:00 QEMU/KVM
9 |
10 |mDNS _ipp._tcp; NetBIOS server; mDNS model=Both 1
ROWS
expect "KIND and EVIDENCE are the last columns" \
  test "$(awk -F'\t' 'NF != 13' "$work/run.tsv" | wc -l)" = 0

"$scan" --format json >"$work/run.json" 2>/dev/null
expect "json kind and evidence" /usr/bin/python3 - "$work/run.json" "$LAB_PREFIX" <<'PY'
import json, sys
hosts = {h["address"]: h for h in json.load(open(sys.argv[1]))["hosts"]}
printer, silent = hosts[sys.argv[2] + "5"], hosts[sys.argv[2] + "9"]
assert printer["kind"] == "printer", printer
assert printer["evidence"] == ["mDNS _ipp._tcp", "mDNS model=LaserJet 400"], printer
assert silent["kind"] == "" and silent["evidence"] == [], silent
PY

history=$("$scan" --history "${LAB_PREFIX}5")
expect "the history keeps the printer's kind: $history" \
  grep -qF $'\tkind\t'"${LAB_MAC_PREFIX}05"$'\tprinter\tmDNS _ipp._tcp; mDNS model=LaserJet 400' \
  <<<"$history"
((fail == 0)) && echo "kinds: each device its kind and evidence, or none"
exit "$fail"
