#!/usr/bin/python3
"""The Wake-on-LAN part of a sleeping host's NIC, for --wol: it listens on the lab's bridge
(where every broadcast passes even while the host's link is down) for the magic packet of the
host's MAC, as its own frame (EtherType 0x0842) or as a UDP datagram to port 9, logs each one,
and sets the host's link up at the first.

Usage: wol_nic.py BRIDGE HOST_NAMESPACE MAC LOG READY_FILE
"""
import socket
import struct
import subprocess
import sys

ETH_P_ALL = 0x0003
ETHERTYPE_WOL = 0x0842
ETHERTYPE_IPV4 = 0x0800
IPPROTO_UDP = 17
WOL_PORT = 9


def magic_of(mac):
    return b"\xff" * 6 + mac * 16


def heard(frame, magic):
    """'ether' or 'udp DESTINATION' when the frame carries the magic packet, else None."""
    if len(frame) < 14:
        return None
    (ethertype,) = struct.unpack_from("!H", frame, 12)
    if ethertype == ETHERTYPE_WOL and frame[14:14 + len(magic)] == magic:
        return "ether"
    if ethertype != ETHERTYPE_IPV4 or len(frame) < 14 + 20:
        return None
    header = (frame[14] & 0x0F) * 4
    if frame[14 + 9] != IPPROTO_UDP or len(frame) < 14 + header + 8:
        return None
    (port,) = struct.unpack_from("!H", frame, 14 + header + 2)
    data = frame[14 + header + 8:]
    if port == WOL_PORT and data[:len(magic)] == magic:
        return "udp " + socket.inet_ntoa(frame[14 + 16:14 + 20])
    return None


def main():
    bridge, namespace, mac_text, log_path, ready = sys.argv[1:]
    magic = magic_of(bytes.fromhex(mac_text.replace(":", "")))
    sock = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETH_P_ALL))
    sock.bind((bridge, 0))
    with open(ready, "w") as f:
        f.write("ready\n")
    awake = False
    with open(log_path, "a", buffering=1) as log:
        while True:
            frame, address = sock.recvfrom(65535)
            if address[2] == socket.PACKET_OUTGOING:
                continue
            what = heard(frame, magic)
            if not what:
                continue
            log.write("%s %s\n" % (what, mac_text))
            if not awake:
                subprocess.run(["ip", "-n", namespace, "link", "set", "eth0", "up"], check=True)
                awake = True


if __name__ == "__main__":
    main()
