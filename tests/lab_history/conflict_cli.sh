#!/usr/bin/env bash
# Inside a lab with a --twin host (or --intruder, the scanner's own number and the intruder's
# MAC given): two stacks answer for one address. Every format flags the conflict with both
# MACs; --check finds the address in use.
# Usage: conflict_cli.sh LUMVEX_SCAN TWIN_HOST [OTHER_MAC]
set -uo pipefail
scan=$1 twin=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../processes.sh"
fail=0
expect() { local what=$1; shift; "$@" || { echo "FAIL: $what"; fail=1; }; }
address=$LAB_PREFIX$twin
own_mac=$(printf '%s%02x' "$LAB_MAC_PREFIX" "$twin")
twin_mac=${3:-$(sed -n "s/^$twin=//p" <<<"$LAB_TWINS")}

"$scan" --no-names --format tsv >"$work/run.tsv" 2>"$work/err" || { cat "$work/err"; exit 1; }
expect "tsv: conflict flag: $(cat "$work/run.tsv")" \
  test "$(awk -F'\t' -v a="$address" '$1 == a {print $8}' "$work/run.tsv")" = conflict
expect "tsv: no other conflict" test "$(grep -c conflict "$work/run.tsv")" = 1
"$scan" --no-names --format csv 2>/dev/null | grep -q "^$address,in-use,.*,conflict,[^,]*,[^,]*,[^,]*,,"$'\r$'
expect "csv: conflict flag" test "${PIPESTATUS[1]}" = 0
"$scan" --no-names --format json >"$work/run.json" 2>/dev/null
expect "json: both MACs" python3 - "$work/run.json" "$address" "$own_mac" "$twin_mac" <<'PY'
import json, sys
hosts = {h["address"]: h for h in json.load(open(sys.argv[1]))["hosts"]}
host = hosts[sys.argv[2]]
assert "conflict" in host["flags"], host
assert sorted(host["conflict_macs"]) == sorted(sys.argv[3:]), host
PY
out=$("$scan" --check "$address" 2>&1); rc=$?
expect "--check: $rc $out" test "$rc" = 3
[ "$fail" = 0 ] && echo "PASS: the conflict at $address is flagged with $own_mac and $twin_mac"
exit "$fail"
