#!/usr/bin/env bash
# Inside a lab: lumvex-scan --all must list exactly the lab's hosts as in use, with their MACs,
# and (unless --no-names) each host's best name with its source: the lab's DNS name, else its
# mDNS name (the instance name of its service where its host name is a UUID), else its UPnP
# friendly name, else its NetBIOS name, else the dotted address.
# Usage: scan_cli.sh LUMVEX_SCAN fast|unprivileged [--no-names]
set -euo pipefail
scan=$1 method=$2 names=${3:-}
run=("$scan" --all ${names:+"$names"})
if [ "$method" = unprivileged ]; then
  . "$(dirname "$0")/../unprivileged.sh"
  run=("${unprivileged[@]}" "${run[@]}")
fi
out=$("${run[@]}" 2>/tmp/lumvex-scan-err.$$) || { cat /tmp/lumvex-scan-err.$$; exit 1; }
err=$(cat /tmp/lumvex-scan-err.$$); rm -f /tmp/lumvex-scan-err.$$
grep -q "$method method" <<<"$err" || { echo "expected the $method method: $err"; exit 1; }

declare -A named=() mdns=() netbios=() services=() upnp=()
# The lab's DNS names reach the scanner only when its resolver is the lab's DNS.
if [ "${LAB_RESOLVER_IP:-}" = "${LAB_DNS_IP:-}" ]; then
  while IFS='=' read -r n name; do [ -n "$n" ] && named[$n]=$name; done <"${LAB_NAMES_FILE:-/dev/null}"
fi
while IFS='=' read -r n name; do [ -n "$n" ] && mdns[$n]=$name; done <"${LAB_MDNS_FILE:-/dev/null}"
while IFS='=' read -r n name; do [ -n "$n" ] && netbios[$n]=$name; done <"${LAB_NETBIOS_FILE:-/dev/null}"
while IFS='=' read -r n name; do [ -n "$n" ] && services[$n]=$name; done <"${LAB_MDNS_SERVICES_FILE:-/dev/null}"
while IFS='=' read -r n name; do [ -n "$n" ] && upnp[$n]=$name; done <"${LAB_UPNP_FILE:-/dev/null}"
uuid='^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\.local$'
declare -A truth=()
for n in ${LAB_HOSTS//,/ }; do truth[$n]=1; done

fail=0
[ "$(wc -l <<<"$out")" -eq 254 ] || { echo "expected 254 lines"; fail=1; }
expected_n=1
while IFS=$'\t' read -r addr state mac name source; do
  n=${addr##*.}
  [ "$addr" = "$LAB_PREFIX$n" ] && [ "$n" -eq "$expected_n" ] || { echo "out of order: $addr"; fail=1; }
  expected_n=$((n + 1))
  if [ -n "${truth[$n]:-}" ]; then
    [ "$state" = in-use ] || { echo "$addr: $state, expected in-use"; fail=1; }
    [ "$mac" = "$(printf '%s%02x' "$LAB_MAC_PREFIX" "$n")" ] || { echo "$addr: MAC $mac"; fail=1; }
    if [ -z "$names" ]; then
      if [ "$n" = "${LAB_SCANNER_IP##*.}" ]; then want=$LAB_SCANNER_NAME from=dns
      elif [ -n "${named[$n]:-}" ]; then want=${named[$n]} from=dns
      elif [ -n "${services[$n]:-}" ] && [[ ${mdns[$n]} =~ $uuid ]]; then want=${services[$n]} from=mdns
      elif [ -n "${mdns[$n]:-}" ]; then want=${mdns[$n]} from=mdns
      elif [ -n "${upnp[$n]:-}" ]; then want=${upnp[$n]} from=upnp
      elif [ -n "${netbios[$n]:-}" ]; then want=${netbios[$n]} from=netbios
      else want=$addr from=address
      fi
      [ "$name" = "$want" ] && [ "$source" = "$from" ] ||
        { echo "$addr: name '$name' from '$source', expected '$want' from '$from'"; fail=1; }
    else
      [ -z "$name$source" ] || { echo "$addr: '$name' '$source' with --no-names"; fail=1; }
    fi
  else
    [ "$state" = free ] && [ -z "$mac$name$source" ] || { echo "$addr: '$state' '$mac' '$name', expected free"; fail=1; }
  fi
done <<<"$out"
# The lab's own UPnP devices log each fetch of their description: one per device that named
# itself, from the scanner, and none of a description that another device pointed at.
if [ -z "$names" ] && [ -s "${LAB_UPNP_GETS:-/dev/null}" ]; then
  dups=$(cut -d' ' -f1 "$LAB_UPNP_GETS" | sort | uniq -d)
  others=$(cut -d' ' -f2 "$LAB_UPNP_GETS" | grep -vxF "$LAB_SCANNER_IP" || true)
  [ -z "$dups$others" ] || { echo "descriptions fetched more than once or by others: $(cat "$LAB_UPNP_GETS")"; fail=1; }
fi
[ "$fail" -eq 0 ] && echo "lumvex-scan $method: ${LAB_HOSTS} in use, the rest free"
exit "$fail"
