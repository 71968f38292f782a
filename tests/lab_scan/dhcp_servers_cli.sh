#!/usr/bin/env bash
# Inside a lab with the DHCP servers of LAB_DHCP_SERVERS (none, one, or a second one, the
# rogue): --dhcp-servers, run by an ordinary user beside a copy of the probe helper with
# cap_net_raw+p, lists each with what it offers from its pool, exits 0 for one, 3 with a
# warning for more, 1 for none; no server holds a lease for the scanner afterwards (a DISCOVER
# only, exactly one), and where the helper cannot have CAP_NET_RAW nothing is sent and it says
# why.
# Usage: dhcp_servers_cli.sh LUMVEX_SCAN LUMVEX_PROBE
set -euo pipefail
scan=$1
. "$(dirname "$0")/../processes.sh"
. "$(dirname "$0")/../unprivileged.sh"
. "$(dirname "$0")/../helper_user.sh"
helper_copies "$1" "$2"
fail=0
say() { echo "$*"; fail=1; }
scanner_mac=$(cat "/sys/class/net/$LAB_SCANNER_IFACE/address")

declare -A pools=()
while IFS='=' read -r n pool; do [ -n "$n" ] && pools[$n]=$pool; done <<<"$LAB_DHCP_SERVERS"
count=${#pools[@]}
want_rc=0
((count == 0)) && want_rc=1
((count > 1)) && want_rc=3

rc=0
out=$("${helper_user[@]}" "$scan_copy" --dhcp-servers --interface "$LAB_SCANNER_IFACE" \
  2>"$work/err") || rc=$?
err=$(cat "$work/err")
[ "$rc" -eq "$want_rc" ] || say "exit $rc, expected $want_rc (stderr: $err)"
lines=$(grep -c . <<<"$out" || true)
[ "$lines" -eq "$count" ] || say "$lines lines, expected $count: $out"
for n in "${!pools[@]}"; do
  server=$LAB_PREFIX$n
  line=$(awk -F'\t' -v s="$server" '$1 == s' <<<"$out")
  IFS=$'\t' read -r id mac offered mask router dns lease <<<"$line"
  [ "${id:-}" = "$server" ] || { say "server $server did not answer: $out"; continue; }
  [ "$mac" = "$(printf '%s%02x' "$LAB_MAC_PREFIX" "$n")" ] || say "$server: MAC $mac"
  host=${offered##*.}
  first=${pools[$n]%-*} last=${pools[$n]#*-}
  [[ $offered == "$LAB_PREFIX$host" ]] && ((host >= first && host <= last)) ||
    say "$server offered $offered, outside its pool $first-$last"
  [ "$mask/$router/$dns/$lease" = "255.255.255.0/$server/$server/43200" ] ||
    say "$server: mask, router, DNS, lease $mask/$router/$dns/$lease"
done
if ((count > 1)); then
  grep -q "warning: $count DHCP servers answered" <<<"$err" || say "no warning of $count servers: $err"
  for n in "${!pools[@]}"; do grep -qF "$LAB_PREFIX$n (" <<<"$err" || say "the warning leaves out $n"; done
elif [ -n "$err" ] && ((count == 1)); then
  say "stderr for one server: $err"
fi
((count > 0)) || grep -q "no DHCP server answered on $LAB_SCANNER_IFACE" <<<"$err" || say "for none: $err"

# An offer is no lease: the DISCOVER asked nothing to be held.
while IFS='=' read -r n file; do
  [ -n "$n" ] || continue
  ! grep -qi "$scanner_mac" "$file" || say "server $n holds a lease for the scanner: $(cat "$file")"
done <<<"$LAB_DHCP_LEASE_FILES"

rc=0
out=$("${unprivileged[@]}" "$scan" --dhcp-servers 2>&1 >/dev/null) || rc=$?
[ "$rc" -eq 1 ] && grep -q "needs the probe helper's capability, CAP_NET_RAW" <<<"$out" ||
  say "without the capability: exit $rc: $out"

# Each server saw exactly one DISCOVER from the scanner, from the helper's run, and no REQUEST:
# the run without the capability sent nothing (dnsmasq logs each message as it arrives).
while IFS='=' read -r n file; do
  [ -n "$n" ] || continue
  log=$(dirname "$file")/log
  discovers=$(grep -ci "DHCPDISCOVER(eth0) $scanner_mac" "$log" || true)
  requests=$(grep -ci "DHCPREQUEST(eth0) [0-9.]* *$scanner_mac" "$log" || true)
  [ "$discovers/$requests" = 1/0 ] || say "server $n saw $discovers DISCOVERs, $requests REQUESTs"
done <<<"$LAB_DHCP_LEASE_FILES"

[ "$fail" -eq 0 ] && echo "--dhcp-servers: $count server(s), exit $want_rc"
exit "$fail"
