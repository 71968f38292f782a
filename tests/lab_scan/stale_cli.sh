#!/usr/bin/env bash
# Inside a lab with hosts 1 and 5: host 5 answers a scan, is switched off, and is scanned again
# without privilege while its neighbour entry is still REACHABLE (the cache flush needs
# privilege). It still counts in use, but stderr names it as answered only from the cache;
# host 1, still there, answers in the present and is not named.
set -u
scan=$1
unprivileged=(setpriv --reuid=65534 --regid=65534 --clear-groups --inh-caps=-all --bounding-set=-all --)
fail=0
err=/tmp/lumvex-stale-err.$$
trap 'rm -f "$err"' EXIT
first=$("${unprivileged[@]}" "$scan" --no-names 2>"$err") || { echo "first scan failed"; cat "$err"; exit 1; }
grep -q "^${LAB_PREFIX}5	in-use" <<<"$first" || { echo "host 5 not in use at first: $first"; exit 1; }
grep -q "ARP cache" "$err" && { echo "first scan: cache-only answers: $(cat "$err")"; fail=1; }

ip netns exec "${LAB_NS_PREFIX}h5" ip link set eth0 down
ip -4 neigh show "${LAB_PREFIX}5" | grep -q REACHABLE || { echo "the entry is no longer REACHABLE"; exit 1; }
second=$("${unprivileged[@]}" "$scan" --no-names 2>"$err"); rc=$?
[ "$rc" = 0 ] || { echo "second scan: exit $rc"; fail=1; }
grep -q "^${LAB_PREFIX}5	in-use" <<<"$second" || { echo "host 5 not counted in use: $second"; fail=1; }
grep -q "^${LAB_PREFIX}1	in-use" <<<"$second" || { echo "host 1 not in use: $second"; fail=1; }
note=$(grep "in use only by the ARP cache" "$err")
grep -Eq "(: |, )${LAB_PREFIX}5 \([0-9]+\.[0-9] s ago\)" <<<"$note" || { echo "host 5 not named: $(cat "$err")"; fail=1; }
grep -Eq "(: |, )${LAB_PREFIX}(1|250) \(" <<<"$note" && { echo "a present host named: $note"; fail=1; }
[ "$fail" = 0 ] && echo "switched-off host: in use, named as answered from the cache: $note"
exit "$fail"
