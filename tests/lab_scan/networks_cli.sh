#!/usr/bin/env bash
# Inside a lab with --second-link, the lab's /24 on eth0 and on eth1, each link with hosts of
# its own: one run scans the /24 on both links at once and lists each network after the other,
# in the order given, with that link's hosts; a network that no interface connects fails the run
# (exit 1, named with what the interfaces do connect) while the others still print; each link's
# network keeps a history of its own; a target without an interface takes the one that connects
# it, and json prints one object per network; overlapping networks on one interface are refused. One watch listens on both links at once: a device new
# on each link is reported once, on its own network, and so is it to --exec; its watch list is
# one for both: the second link's host 9 (an address of both networks) is asked where it was
# heard and never said offline, an address nobody holds is asked on a link that connects it and
# said offline. --test-event sends one event of each network.
# Usage: networks_cli.sh LUMVEX_SCAN
set -u
lumvex=$1
. "$(dirname "$0")/../processes.sh"
. "$(dirname "$0")/cli_checks.sh"
. "$(dirname "$0")/watch_checks.sh"
lab=$(cd "$(dirname "$0")/../../tools/lab" && pwd)
ns=$LAB_NS_PREFIX p=$LAB_PREFIX
first=$LAB_SCANNER_IFACE second=$LAB_SECOND_IFACE
net=${p}0/24
IFS=. read -r a b c _ <<<"$p"
second_addresses=$(for n in ${LAB_SECOND_HOSTS//,/ }; do echo "$p$n"; done | paste -sd, -)

# Both links in one run, the second given first: its 254 lines, then the first's.
scan both --all --no-names --format tsv "${p}0@$second" "${p}0@$first"
head -254 "$work/both" >"$work/both.second"
tail -n +255 "$work/both" >"$work/both.first"
listed both.second "$net" "$second_addresses" "$LAB_SECOND_MAC_PREFIX" --all
listed both.first "$net" "$LAB_ADDRESSES" "$LAB_MAC_PREFIX" --all
for link in "$first" "$second"; do
    grep -q "^lumvex-scan: $net (254 addresses) on $link, fast method$" "$work/both.err" ||
        { echo "both links: no scan on $link: $(cat "$work/both.err")"; fail=1; }
done

# A network no interface connects: named, with what each interface does connect; the other
# network is still listed.
scan offlink --no-names "$a.$b.9.0" "${p}0@$second"
[ "$rc" = 1 ] || { echo "with an off-link network: exit $rc, expected 1"; fail=1; }
want="lumvex-scan: $a.$b.9.0/24: $a.$b.9.0/24 is not directly connected to this machine: nothing"
want+=" was probed ($first connects $net; $second connects $net)"
grep -qxF "$want" "$work/offlink.err" || { echo "off-link: not said: $(cat "$work/offlink.err")"; fail=1; }
rc=0 # the status is the off-link network's; the other's list is whole
listed offlink "$net" "$second_addresses" "$LAB_SECOND_MAC_PREFIX"

# Each link's network has a history of its own, keyed by that link's MAC: a second run on one
# link flags nothing (a history shared with the other link would call its hosts gone or new).
scan again --all --no-names --format tsv "${p}0@$second"
flagged=$(awk -F'\t' '$8 != ""' "$work/again")
[ "$rc" = 0 ] && [ -z "$flagged" ] || { echo "a second run on $second: exit $rc, flagged: $flagged"; fail=1; }
scan history --history
keys=$(cut -f1 "$work/history" | sort | paste -sd' ' -)
want="$net if $(lab_mac 250) $net if ${LAB_SECOND_MAC_PREFIX}f9"
[ "$keys" = "$want" ] || { echo "--history: networks '$keys', expected '$want'"; fail=1; }

# A second subnet on the second link alone, as a VLAN's would be: a target without an interface
# takes the one that connects it. JSON: one object per network, each beginning a line.
vlan=$a.$b.$((c + 1)).
ip addr add "${vlan}249/24" dev "$second"
ip -n "${ns}h2-9" addr add "${vlan}9/24" dev eth0
scan json --no-names --format json "${vlan}0" "${p}0@$first"
[ "$rc" = 0 ] || { echo "json of two subnets: exit $rc: $(cat "$work/json.err")"; fail=1; }
python3 - "$work/json" "${vlan}0/24" "${vlan}9,${vlan}249" "$net" "$LAB_ADDRESSES" <<'PY' || fail=1
import json, sys
path, vlan, vlan_hosts, net, net_hosts = sys.argv[1:]
text = open(path).read()
starts = [i for i, line in enumerate(text.split("\n")) if line.startswith('{"format_version"')]
lines = text.split("\n")
objects = ["\n".join(lines[a:b]) for a, b in zip(starts, starts[1:] + [len(lines)])]
runs = [json.loads(o) for o in objects]
got = [(r["network"], ",".join(h["address"] for h in r["hosts"])) for r in runs]
if got != [(vlan, vlan_hosts), (net, net_hosts)]:
    sys.exit(f"json: {got}, expected {vlan} {vlan_hosts} then {net} {net_hosts}")
PY

refused 2 "${p}0/24 and ${p}128/25 overlap on $first" "${p}0@$first" "${p}128/25"

scan test --watch --test-event --format json "${p}0@$first" "${p}0@$second"
tested=$(python3 -c 'import json, sys; print(" ".join(json.loads(l)["network"] for l in sys.stdin))' <"$work/test")
[ "$rc" = 0 ] && [ "$tested" = "$net@$first $net@$second" ] ||
    { echo "--test-event: exit $rc, networks '$tested': $(cat "$work/test.err")"; fail=1; }

# One watch on both links; a new device on each, announcing itself until the test ends.
cat >"$work/hook" <<EOF2
#!/bin/sh
echo "\$LUMVEX_EVENT \$LUMVEX_ADDRESS \$LUMVEX_NETWORK" >"$work/hook.\$\$"
EOF2
chmod 755 "$work/hook"
printf '%s grace=2\n%s grace=3\n' "${p}9" "${p}99" >"$work/devices"
watch_start watch --format json --exec "$work/hook" --watch-list "$work/devices" \
    "${p}0@$first" "${p}0@$second" || exit 1
[ "$(grep -c '^lumvex-scan: watching ' "$work/watch.err")" = 2 ] ||
    awaits watch "$work/watch.err" "^lumvex-scan: watching $net on $second" 10
announce() {
    ip netns exec "$1" python3 "$lab/arp_announcer.py" eth0 "$2" 200 "$work/ready-$2" &
    pids+=("$!")
}
announce "${ns}h1" "${p}61"
announce "${ns}h2-9" "${p}60"
awaits watch "$work/watch" "\"${p}61\".*\"network\":\"$net@$first\""
awaits watch "$work/watch" "\"${p}60\".*\"network\":\"$net@$second\""
# Said after its probe went unanswered, a second past its grace: host 9's, a second sooner, has
# been answered by then.
awaits watch "$work/watch" "\"offline\",\"address\":\"${p}99\"" 15
watch_stop watch
hooks=$(cat "$work"/hook.* 2>/dev/null | grep '^new ' | sort | paste -sd, -)
[ "$hooks" = "new ${p}60 $net@$second,new ${p}61 $net@$first" ] ||
    { echo "--exec got: $(cat "$work"/hook.* 2>/dev/null)"; fail=1; }
python3 - "$work/watch" "$p" "$net@$first" "$net@$second" "$LAB_MAC_PREFIX" "$LAB_SECOND_MAC_PREFIX" <<'PY' || fail=1
import json, sys
path, prefix, first, second, first_macs, second_macs = sys.argv[1:]
events = [json.loads(line) for line in open(path)]
want = {(prefix + "61", first_macs + "01", first), (prefix + "60", second_macs + "09", second)}
new = {(e["address"], e["mac"], e["network"]) for e in events if e["event"] == "new"}
offline = [e["address"] for e in events if e["event"] == "offline"]
if new != want or offline != [prefix + "99"] or len(events) != 3:
    sys.exit(f"watch: {events}, expected new {sorted(want)} once each and {prefix}99 offline")
PY

[ "$fail" = 0 ] && echo "one run and one watch over $net on $first and on $second, each network its own"
exit "$fail"
