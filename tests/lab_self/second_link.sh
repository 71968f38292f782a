#!/bin/bash
# Inside a lab with --second-link: the same /24 on two links. Each link's hosts answer there
# only, with that link's MACs (a number on both answers on each with its own), the scanner
# answers on each link only for that link's address, the kernel routes the /24 via eth0 and via
# eth1 when bound to it, and each link's recorder counts only what was sent on that link.
set -uo pipefail
. "$(dirname "$0")/inside_checks.sh"

[[ $(ip -4 route get "${LAB_PREFIX}1") == *" dev $LAB_SCANNER_IFACE src $LAB_SCANNER_IP "* ]] ||
  fail "the /24 is not routed via $LAB_SCANNER_IFACE: $(ip -4 route get "${LAB_PREFIX}1")"
[[ $(ip -4 route get "${LAB_PREFIX}1" oif "$LAB_SECOND_IFACE") == *" dev $LAB_SECOND_IFACE src $LAB_SECOND_IP "* ]] ||
  fail "bound to $LAB_SECOND_IFACE the /24 is not routed there"

# iface, its address, the hosts in use on its link (its own address included), their MAC prefix;
# the other link's interface.
links=("$LAB_SCANNER_IFACE $LAB_SCANNER_IP $LAB_HOSTS $LAB_MAC_PREFIX $LAB_SECOND_IFACE"
  "$LAB_SECOND_IFACE $LAB_SECOND_IP $LAB_SECOND_HOSTS $LAB_SECOND_MAC_PREFIX $LAB_SCANNER_IFACE")
for link in "${links[@]}"; do
  read -r iface own hosts mac_prefix other <<<"$link"
  declare -A expected=() found=()
  for n in ${hosts//,/ }; do
    [[ $LAB_PREFIX$n == "$own" ]] || expected[$LAB_PREFIX$n]=$mac_prefix$(printf %02x "$n")
  done
  record_start "$iface" "$iface" && record_start "$other" "$other" || { fail "recorders"; continue; }
  arp-scan -x -q -I "$iface" --retry=2 "${LAB_PREFIX}1-${LAB_PREFIX}254" >"$work/$iface"
  record_stop "$iface"
  record_stop "$other"
  while IFS=$'\t' read -r addr mac; do
    found[$addr]=1
    [[ ${expected[$addr]:-} == "$mac" ]] || fail "$iface: $addr answered with $mac, expected '${expected[$addr]:-nothing}'"
  done <"$work/$iface"
  for a in "${!expected[@]}"; do [[ -n ${found[$a]:-} ]] || fail "$iface: $a did not answer"; done
  # One request to each host, two to each of the other 254 addresses (its own included).
  want=$((2 * 254 - ${#expected[@]}))
  [[ $(record_field "$iface" requests) == "$want" ]] ||
    fail "$iface: the recorder counted $(record_field "$iface" requests) requests, arp-scan sent $want"
  [[ $(record_field "$other" requests) == 0 ]] ||
    fail "$iface: the recorder on $other counted $(record_field "$other" requests) requests"

  # A host of this link asks for both of the scanner's addresses: only this link's answers.
  first=${hosts%%,*}
  [[ $LAB_PREFIX$first != "$own" ]] || fail "no host on $iface"
  ns=${LAB_NS_PREFIX}h$first
  [[ $iface == "$LAB_SCANNER_IFACE" ]] || ns=${LAB_NS_PREFIX}h2-$first
  answered=$(ip netns exec "$ns" arp-scan -x -q -I eth0 --retry=2 "$LAB_SCANNER_IP" "$LAB_SECOND_IP" | cut -f1)
  [[ $answered == "$own" ]] || fail "$iface: host $first got answers from '$answered', expected $own"
  unset expected found
done

((failures == 0)) || exit 1
echo "second link checks passed: $LAB_HOSTS on $LAB_SCANNER_IFACE, $LAB_SECOND_HOSTS on $LAB_SECOND_IFACE"
