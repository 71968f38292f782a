#!/usr/bin/env bash
# Inside a lab with a --flaky host and a --new-mac host: two runs of lumvex-scan with a switch
# between them; the second run, in every format, flags the host gone (and keeps its last time),
# the MAC change with the new MAC's vendor; --check and --history tell the same.
# Usage: history_cli.sh LUMVEX_SCAN FLAKY_HOST NEW_MAC_HOST VENDOR
set -uo pipefail
scan=$1 flaky=$2 changed=$3 vendor=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../processes.sh"
fail=0
expect() { local what=$1; shift; "$@" || { echo "FAIL: $what"; fail=1; }; }

"$scan" --no-names --format tsv >"$work/first.tsv" 2>"$work/err" || { cat "$work/err"; exit 1; }
first_seen=$(awk -F'\t' -v a="$LAB_PREFIX$flaky" '$1 == a {print $7}' "$work/first.tsv")
expect "the flaky host is in use at first" test -n "$first_seen"
$LAB_SWITCH

"$scan" --no-names --all --format tsv >"$work/second.tsv" 2>"$work/err" || { cat "$work/err"; exit 1; }
# Field $2 of host $1's row (read splits runs of tabs as one, so awk).
field() { awk -F'\t' -v a="$LAB_PREFIX$1" -v f="$2" '$1 == a {print $f}' "$work/second.tsv"; }
state=$(field "$flaky" 2) seen=$(field "$flaky" 7) flags=$(field "$flaky" 8)
expect "gone host: '$state' '$seen' '$flags'" \
  test "$state" = free -a "$seen" = "$first_seen" -a "$flags" = gone
new_mac=$(sed -n "s/^$changed=//p" <<<"$LAB_NEW_MACS")
state=$(field "$changed" 2) mac=$(field "$changed" 3) got_vendor=$(field "$changed" 6)
flags=$(field "$changed" 8)
expect "changed MAC: '$state' '$mac' '$got_vendor' '$flags'" \
  test "$state" = in-use -a "$mac" = "$new_mac" -a "$got_vendor" = "$vendor" -a "$flags" = changed
expect "254 rows" test "$(wc -l <"$work/second.tsv")" = 254
expect "no flags on the others" \
  test "$(awk -F'\t' '$8 != ""' "$work/second.tsv" | wc -l)" = 2

# The same run again in csv and json: the third run compares with the second.
$LAB_SWITCH
"$scan" --no-names --format csv >"$work/third.csv" 2>/dev/null
expect "csv header" test "$(head -1 "$work/third.csv")" = $'ADDRESS,STATE,MAC,NAME,SOURCE,VENDOR,SEEN,FLAGS,DHCP,LEASE,IPV6,KIND,EVIDENCE\r'
expect "csv: the flaky host is back, new" grep -q "^$LAB_PREFIX$flaky,in-use,.*,new,[^,]*,[^,]*,[^,]*,,"$'\r$' "$work/third.csv"
$LAB_SWITCH
"$scan" --no-names --all --format json >"$work/fourth.json" 2>/dev/null
expect "json: gone and changed again, vendor given" python3 - "$work/fourth.json" "$LAB_PREFIX" \
  "$flaky" "$changed" "$vendor" <<'PY'
import json, sys
run = json.load(open(sys.argv[1]))
hosts = {h["address"]: h for h in run["hosts"]}
prefix, flaky, changed, vendor = sys.argv[2:]
assert len(hosts) == 254, len(hosts)
assert run["network"] == prefix + "0/24", run["network"]
assert hosts[prefix + flaky]["flags"] == ["gone"], hosts[prefix + flaky]
assert hosts[prefix + changed]["flags"] == ["changed"], hosts[prefix + changed]
assert hosts[prefix + changed]["vendor"] == vendor, hosts[prefix + changed]
PY

# --check: in use for a live host (with its MAC), free for an empty address and for the gone
# host, which was last seen in use.
out=$("$scan" --check "$LAB_PREFIX$changed" 2>&1); rc=$?
expect "--check live: $rc $out" test "$rc" = 3
expect "--check live names the MAC: $out" grep -q "$new_mac" <<<"$out"
out=$("$scan" --check "${LAB_PREFIX}99" 2>&1); rc=$?
expect "--check empty: $rc $out" test "$rc" = 0
expect "--check empty: never seen: $out" grep -q "free.*never seen" <<<"$out"
out=$("$scan" --check "$LAB_PREFIX$flaky" 2>&1); rc=$?
expect "--check gone: $rc $out" test "$rc" = 0
expect "--check gone: last seen: $out" grep -q "free.*last seen in use" <<<"$out"
out=$("$(dirname "$0")/../as_nobody.sh" "$scan" --check "$LAB_PREFIX$changed" 2>&1); rc=$?
expect "--check unprivileged: $rc $out" test "$rc" = 1
expect "--check unprivileged names the capability: $out" grep -q CAP_NET_RAW <<<"$out"

# --history: four runs, both MACs of the changed host.
out=$("$scan" --history)
expect "--history: four runs: $out" grep -q $'\t4 runs\t' <<<"$out"
out=$("$scan" --history "$LAB_PREFIX$changed")
expect "--history of the changed host has both MACs: $out" \
  test "$(grep -c $'\tmac\t' <<<"$out")" = 2
[ "$fail" = 0 ] && echo "PASS: history, flags, --check and --history"
exit "$fail"
