#!/bin/bash
# Inside a wide lab (--prefix-len 16): the scanner holds its address with the lab's prefix,
# every host answers ARP with the MAC its two octets spell, the free address after each does
# not, and the ARP recorder counts what arp-scan sends, in all and within one second.
set -uo pipefail
. "$(dirname "$0")/inside_checks.sh"

to_int() { local IFS=.; set -- $1; echo $((($1 << 24) | ($2 << 16) | ($3 << 8) | $4)); }
to_dotted() { echo "$(($1 >> 24 & 255)).$(($1 >> 16 & 255)).$(($1 >> 8 & 255)).$(($1 & 255))"; }
mac_of() { local IFS=.; set -- $1; printf '%s%02x:%02x' "$LAB_MAC_PREFIX" "$3" "$4"; }

# Runs arp-scan ARGS on eth0 with recorder NAME counting; its output goes to $work/NAME.
recorded_arp_scan() {
  local name=$1
  shift
  record_start "$name" || { fail "recorder $name"; return; }
  arp-scan -x -q -I "$LAB_SCANNER_IFACE" "$@" >"$work/$name"
  record_stop "$name"
}

ip -4 -br addr show "$LAB_SCANNER_IFACE" | grep -qw "$LAB_SCANNER_IP/$LAB_PREFIX_LEN" ||
  fail "the scanner does not hold $LAB_SCANNER_IP/$LAB_PREFIX_LEN: $(ip -4 -br addr)"
spelled=$(for h in ${LAB_HOSTS//,/ }; do echo "$LAB_PREFIX$h"; done | paste -sd, -)
[[ $spelled == "$LAB_ADDRESSES" ]] || fail "LAB_HOSTS $LAB_HOSTS spell $spelled, not $LAB_ADDRESSES"

declare -A in_use=() expected=()
for a in ${LAB_ADDRESSES//,/ }; do in_use[$a]=1; done
targets=()
free=0
last_host=$(($(to_int "$LAB_SCANNER_IP") | (1 << (32 - LAB_PREFIX_LEN)) - 2))
for a in ${LAB_ADDRESSES//,/ }; do
  [[ $a == "$LAB_SCANNER_IP" ]] || { targets+=("$a"); expected[$a]=$(mac_of "$a"); }
  next=$(($(to_int "$a") + 1))
  ((next <= last_host)) && [[ -z ${in_use[$(to_dotted $next)]:-} ]] &&
    { targets+=("$(to_dotted $next)"); free=$((free + 1)); }
done
((free > 0)) || fail "no free address next to a host"

# Each host answers its first request; a free address is asked twice.
recorded_arp_scan hosts --retry=2 "${targets[@]}"
declare -A found=()
while IFS=$'\t' read -r addr mac; do
  found[$addr]=1
  [[ ${expected[$addr]:-} == "$mac" ]] || fail "$addr answered with $mac, expected '${expected[$addr]:-nothing}'"
done <"$work/hosts"
for a in "${!expected[@]}"; do [[ -n ${found[$a]:-} ]] || fail "host $a did not answer"; done
want=$((${#expected[@]} + 2 * free))
[[ $(record_field hosts requests)/$(record_field hosts broadcast) == "$want/$want" ]] ||
  fail "the recorder counted $(record_field hosts requests) requests, $(record_field hosts broadcast) broadcast, arp-scan sent $want"
# A request to one device alone, as the kernel checks a neighbour it knows, is no broadcast.
for a in "${!expected[@]}"; do break; done
recorded_arp_scan unicast --retry=1 --destaddr="${expected[$a]}" "$a"
[[ $(record_field unicast requests)/$(record_field unicast broadcast) == 1/0 ]] ||
  fail "one request to ${expected[$a]}: recorded $(record_field unicast requests), $(record_field unicast broadcast) broadcast"

# arp-scan's default bandwidth sends the 20 requests 2 ms apart, so all fall within one second;
# 300 ms apart, no second holds more than 4 of them.
recorded_arp_scan burst --retry=1 "${LAB_PREFIX}0.1-${LAB_PREFIX}0.20"
[[ $(record_field burst requests)/$(record_field burst max_in_one_second) == 20/20 ]] ||
  fail "20 requests at once: recorded $(record_field burst requests), $(record_field burst max_in_one_second) in one second"
recorded_arp_scan paced --retry=1 --interval=300 "${LAB_PREFIX}0.1-${LAB_PREFIX}0.6"
most=$(record_field paced max_in_one_second)
[[ $(record_field paced requests) == 6 && $most -le 4 ]] ||
  fail "6 requests 300 ms apart: recorded $(record_field paced requests), $most in one second"
for name in hosts unicast burst paced; do
  [[ $(record_field "$name" dropped) == 0 ]] || fail "recorder $name dropped $(record_field "$name" dropped)"
done

((failures == 0)) || exit 1
echo "wide lab checks passed: ${#expected[@]} hosts answered, $free free addresses did not"
