#!/bin/bash
# Inside a lab with --intruder, --ignores-zero, --announce-only and --tagged hosts: the intruder
# answers for the scanner's address (the conflict probe too) and sends nothing unasked; an
# ignores-zero host drops the conflict probe and answers an ordinary request; an announce-only
# host answers nothing and announces itself; a tagged address is answered only in its VLAN, and
# the scanner's interface receives the tag.
set -uo pipefail
. "$(dirname "$0")/inside_checks.sh"

asked() { arp-scan -x -q -I "$LAB_SCANNER_IFACE" "$@"; }
packets() { ip netns exec "$1" nft list counter "$2" "$3" "$4" | awk '$1 == "packets" { print $2 }'; }
scanner_mac=$LAB_MAC_PREFIX$(printf %02x "${LAB_SCANNER_IP##*.}")

# First, so that the count covers everything since the intruder's link came up.
sent() { packets "${LAB_NS_PREFIX}br" netdev lvx_intruder sent; }
[[ $(sent) == 0 ]] || fail "the intruder sent $(sent) frames unasked"
got=$(asked --retry=1 --arpspa=0.0.0.0 "$LAB_SCANNER_IP")
[[ $got == "$LAB_SCANNER_IP"$'\t'"$LAB_INTRUDER_MAC" ]] || fail "the conflict probe for $LAB_SCANNER_IP got '$got'"
other=${LAB_HOSTS%%,*}
got=$(ip netns exec "${LAB_NS_PREFIX}h$other" arp-scan -x -q -I eth0 --retry=1 "$LAB_SCANNER_IP" | cut -f2 | sort | paste -sd' ')
[[ $got == "$scanner_mac $LAB_INTRUDER_MAC" ]] || fail "host $other asking for $LAB_SCANNER_IP got '$got'"
[[ $(sent) == 2 ]] || fail "the intruder sent $(sent) frames for the 2 requests it was asked"

# The probes reach the host and its rule drops them: the counter says so.
dropped() { packets "${LAB_NS_PREFIX}h$1" arp lvx zero_sender_dropped; }
for n in ${LAB_IGNORES_ZERO//,/ }; do
  address=$LAB_PREFIX$n
  got=$(asked --retry=2 "$address")
  [[ $got == "$address"$'\t'$LAB_MAC_PREFIX$(printf %02x "$n") ]] || fail "ignores-zero $n: ordinary request got '$got'"
  before=$(dropped "$n")
  got=$(asked --retry=2 --arpspa=0.0.0.0 "$address")
  [[ -z $got ]] || fail "ignores-zero $n answered the conflict probe: $got"
  (($(dropped "$n") - before == 2)) || fail "ignores-zero $n dropped $(($(dropped "$n") - before)) of the 2 probes"
done

# An announce-only host answers no request, yet its gratuitous requests reach the scanner.
for n in ${LAB_ANNOUNCE_ONLY//,/ }; do
  address=$LAB_PREFIX$n
  got=$(asked --retry=3 "$address")
  [[ -z $got ]] || fail "announce-only $n answered: $got"
  /usr/bin/python3 - "$LAB_SCANNER_IFACE" "$address" "$LAB_MAC_PREFIX$(printf %02x "$n")" <<'PY' || fail "announce-only $n"
import socket, sys, time
iface, address, mac = sys.argv[1:]
sock = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(0x0806))
sock.bind((iface, 0x0806))
sock.settimeout(1)
own = socket.inet_aton(address)
seen, deadline = 0, time.monotonic() + 5
while seen < 2 and time.monotonic() < deadline:
    try:
        frame = sock.recv(2048)
    except socket.timeout:
        continue
    # A broadcast request whose sender and target are the address, from the host's MAC.
    if frame[20:22] == b"\0\1" and frame[28:32] == own and frame[38:42] == own:
        if frame[:6] != b"\xff" * 6 or frame[22:28].hex(":") != mac:
            sys.exit(f"announcement to {frame[:6].hex(':')} from {frame[22:28].hex(':')}")
        seen += 1
sys.exit(0 if seen == 2 else f"{seen} announcements within 5 s")
PY
done

# The scanner asks for each tagged address and reads the reply with its tag, which the kernel
# hands over beside the frame (PACKET_AUXDATA).
while IFS== read -r n vid; do
  [[ -n $n ]] || continue
  /usr/bin/python3 - "$LAB_SCANNER_IFACE" "$LAB_SCANNER_IP" "$LAB_PREFIX$n" \
    "$LAB_TAGGED_MAC_PREFIX$(printf %02x "$n")" "$vid" <<'PY' || fail "tagged $n:$vid"
import socket, struct, sys, time
iface, scanner, address, mac, vid = sys.argv[1:]
SOL_PACKET, PACKET_AUXDATA, TP_STATUS_VLAN_VALID = 263, 8, 0x10
sock = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(0x0003))
sock.bind((iface, 0))
sock.setsockopt(SOL_PACKET, PACKET_AUXDATA, 1)
sock.settimeout(1)
own_mac = sock.getsockname()[4]
request = (b"\xff" * 6 + own_mac + b"\x08\x06" + struct.pack("!HHBBH", 1, 0x0800, 6, 4, 1) +
           own_mac + socket.inet_aton(scanner) + b"\0" * 6 + socket.inet_aton(address))
sock.send(request.ljust(60, b"\0"))
deadline = time.monotonic() + 3
while time.monotonic() < deadline:
    try:
        frame, ancillary, _, _ = sock.recvmsg(2048, socket.CMSG_SPACE(20))
    except socket.timeout:
        continue
    if frame[12:14] != b"\x08\x06" or frame[20:22] != b"\0\2" or frame[28:32] != socket.inet_aton(address):
        continue
    tags = [struct.unpack_from("=IIIHHHH", data) for level, kind, data in ancillary
            if (level, kind) == (SOL_PACKET, PACKET_AUXDATA)]
    tag = tags[0][5] & 0xfff if tags and tags[0][0] & TP_STATUS_VLAN_VALID else None
    if (frame[:6], frame[22:28].hex(":"), tag) != (own_mac, mac, int(vid)):
        sys.exit(f"reply to {frame[:6].hex(':')} from {frame[22:28].hex(':')}, VLAN {tag}")
    sys.exit(0)
sys.exit("no reply within 3 s")
PY
done <<<"$LAB_TAGGED"
[[ -n $LAB_IGNORES_ZERO && -n $LAB_ANNOUNCE_ONLY && -n $LAB_TAGGED ]] || fail "the lab lacks a kind of host"

((failures == 0)) || exit 1
echo "peer checks passed: intruder $LAB_INTRUDER_MAC, ignores-zero $LAB_IGNORES_ZERO, announce-only $LAB_ANNOUNCE_ONLY, tagged ${LAB_TAGGED//$'\n'/ }"
