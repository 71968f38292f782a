#!/bin/bash
# Runs inside a lab's scanner namespace and checks the lab against the truth it hands out.
set -euo pipefail

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

scanner_no=${LAB_SCANNER_IP##*.}
declare -A expected=()
for n in ${LAB_HOSTS//,/ }; do
  [[ $n == "$scanner_no" ]] || expected[$n]=1
done

# Every host of the truth answers ARP with its own MAC, and no other number answers.
declare -A found=() rtt_ms=()
while IFS=$'\t' read -r addr mac _ rtt; do
  [[ $addr == "$LAB_PREFIX"* ]] || continue
  n=${addr##*.}
  found[$n]=1
  rtt=${rtt#RTT=}
  rtt_ms[$n]=${rtt%% ms}
  [[ $mac == "$LAB_MAC_PREFIX$(printf %02x "$n")" ]] || fail "host $n answered with $mac"
done < <(arp-scan -I "$LAB_SCANNER_IFACE" -t 600 --retry 3 -D "${LAB_PREFIX}0/24")
for n in "${!expected[@]}"; do [[ -n ${found[$n]:-} ]] || fail "host $n did not answer"; done
for n in "${!found[@]}"; do [[ -n ${expected[$n]:-} ]] || fail "host $n answered but is not in use"; done

# A late host's answer comes after its delay, not from its kernel.
while IFS== read -r n ms; do
  [[ -n $n ]] || continue
  awk -v rtt="${rtt_ms[$n]:-0}" -v ms="$ms" 'BEGIN { exit !(rtt >= ms) }' ||
    fail "late host $n answered after ${rtt_ms[$n]:-?} ms, expected at least $ms"
done <<<"$LAB_LATE"

# Forward and reverse names from the lab's DNS (and the hosts file for a comma name).
resolve() { /usr/bin/python3 -c 'import socket, sys; print(socket.gethostbyaddr(sys.argv[1])[0])' "$1"; }
named=()
while IFS== read -r n name; do
  named+=("$n")
  got=$(resolve "$LAB_PREFIX$n" 2>/dev/null) || got="(none)"
  [[ $got == "$name" ]] || fail "reverse of host $n gave $got, expected $name"
  if [[ $name != *,* ]]; then
    got=$(getent ahostsv4 "$name" | awk 'NR == 1 { print $1 }' || true)
    [[ $got == "$LAB_PREFIX$n" ]] || fail "$name resolved to '$got'"
  fi
done <"$LAB_NAMES_FILE"
((${#named[@]} > 0)) || fail "the lab has no names"
grep -q , "$LAB_NAMES_FILE" || fail "no comma name in the lab"

got=$(getent ahostsv4 "$(hostname)" | awk 'NR == 1 { print $1 }' || true)
[[ $got == "$LAB_SCANNER_IP" ]] || fail "own host name resolved to '$got'"

# An unnamed host's reverse lookup is refused by the DNS at once; the resolver's time-out is
# one second, so a quick failure shows that the answer came from the DNS.
for n in "${!expected[@]}"; do
  [[ " ${named[*]} " == *" $n "* || $n == "${LAB_DNS_IP##*.}" ]] && continue
  /usr/bin/python3 - "$LAB_PREFIX$n" <<'PY' || fail "reverse lookup of unnamed host $n"
import socket, sys, time
start = time.monotonic()
try:
    socket.gethostbyaddr(sys.argv[1])
    sys.exit("resolved")
except socket.herror:
    pass
took = time.monotonic() - start
sys.exit(f"took {took:.2f} s" if took >= 0.5 else 0)
PY
done

# Each --netbios host answers node status as nmap's own client reads it, and each --mdns host's
# avahi-daemon answers a reverse query to the multicast group with its name.
while IFS== read -r n name; do
  [[ -n $n ]] || continue
  got=$(nmap -sU -Pn -n -p 137 --script nbstat "$LAB_PREFIX$n" 2>&1 | grep -o 'NetBIOS name: [^,]*' || true)
  [[ $got == "NetBIOS name: $name" ]] || fail "NetBIOS of host $n: '$got', expected $name"
done <"$LAB_NETBIOS_FILE"
while IFS== read -r n name; do
  [[ -n $n ]] || continue
  /usr/bin/python3 - "$LAB_SCANNER_IP" "$LAB_PREFIX$n" "$name" <<'PY' || fail "mDNS of host $n"
import socket, struct, sys
scanner, address, name = sys.argv[1:]
labels = address.split(".")[::-1] + ["in-addr", "arpa"]
query = struct.pack("!6H", 0, 0, 1, 0, 0, 0) + b"".join(
    bytes([len(label)]) + label.encode() for label in labels) + b"\0" + struct.pack("!HH", 12, 1)
sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sock.settimeout(2)
sock.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(scanner))
sock.sendto(query, ("224.0.0.251", 5353))
data, peer = sock.recvfrom(9000)
want = b"".join(bytes([len(label)]) + label.encode() for label in name.split("."))
sys.exit(0 if peer[0] == address and want in data else f"answer from {peer[0]}: {data!r}")
PY
done <"$LAB_MDNS_FILE"
# Each --mdns-service host publishes its instance under _http._tcp, and each UPnP
# device answers a search (minidlna one of the group, the lab's own device one to its address)
# with a description that carries its name.
while IFS== read -r n name; do
  [[ -n $n ]] || continue
  /usr/bin/python3 - "$LAB_SCANNER_IP" "$LAB_PREFIX$n" "$name" <<'PY' || fail "mDNS service of host $n"
import socket, struct, sys
scanner, address, name = sys.argv[1:]
query = struct.pack("!6H", 0, 0, 1, 0, 0, 0) + b"\x05_http\x04_tcp\x05local\0" + struct.pack("!HH", 12, 1)
sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sock.settimeout(2)
sock.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(scanner))
sock.sendto(query, ("224.0.0.251", 5353))
while True:
    data, peer = sock.recvfrom(9000)
    if peer[0] == address:
        want = bytes([len(name.encode())]) + name.encode()
        sys.exit(0 if want in data else f"answer: {data!r}")
PY
done <"$LAB_MDNS_SERVICES_FILE"
while IFS== read -r n name; do
  [[ -n $n ]] || continue
  /usr/bin/python3 - "$LAB_SCANNER_IP" "$LAB_PREFIX$n" "$name" <<'PY' || fail "UPnP of host $n"
import re, socket, sys, urllib.request
scanner, address, name = sys.argv[1:]
sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sock.settimeout(3)
sock.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(scanner))
search = (b"M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: \"ssdp:discover\"\r\n"
          b"MX: 1\r\nST: upnp:rootdevice\r\n\r\n")
for to in ("239.255.255.250", address):
    sock.sendto(search, (to, 1900))
while True:
    data, peer = sock.recvfrom(4096)
    if peer[0] == address:
        break
location = re.search(rb"(?im)^location:\s*(\S+)", data).group(1).decode()
description = urllib.request.urlopen(location, timeout=2).read().decode()
found = re.search(r"<friendlyName>(.*?)</friendlyName>", description)
sys.exit(0 if found and found.group(1) == name else f"{location}: {description[:300]}")
PY
done <"$LAB_UPNP_FILE"
[[ -s $LAB_NETBIOS_FILE && -s $LAB_MDNS_FILE && -s $LAB_UPNP_FILE && -s $LAB_MDNS_SERVICES_FILE ]] ||
  fail "the lab has no device names"

((failures == 0)) || exit 1
echo "lab checks passed"
