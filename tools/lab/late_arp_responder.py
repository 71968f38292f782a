#!/usr/bin/python3
"""Answers every ARP request for one address, each after a fixed delay.

The namespace's own kernel is told not to answer (arp_ignore=8), so this is the
only source of replies for the address: a host on a slow link or a sleepy NIC.
With --vlan VID each reply carries an 802.1Q tag with that VID (0: a priority
tag), as from a device of another VLAN leaking onto the link.
"""
import argparse
import heapq
import itertools
import os
import select
import socket
import struct
import time

ETH_P_ARP = 0x0806
ETH_P_8021Q = 0x8100
ETH_P_IP = 0x0800
ARPHRD_ETHER = 1
ARP_REQUEST = 1
ARP_REPLY = 2
PACKET_OUTGOING = 4
ETH_HEADER = struct.Struct("!6s6sH")
ARP_BODY = struct.Struct("!HHBBH6s4s6s4s")
MIN_FRAME = 60  # Ethernet minimum without the frame check sequence
VLAN_TAG = struct.Struct("!HH")  # tag control information, then the inner ethertype


def reply_for(frame, own_mac, own_ip, vlan=None):
    """The reply frame for an ARP request asking for own_ip, else None; tagged with VID vlan."""
    if len(frame) < ETH_HEADER.size + ARP_BODY.size:
        return None
    _, _, ethertype = ETH_HEADER.unpack_from(frame)
    if ethertype != ETH_P_ARP:
        return None
    htype, ptype, hlen, plen, oper, sha, spa, _, tpa = ARP_BODY.unpack_from(frame, ETH_HEADER.size)
    if (htype, ptype, hlen, plen, oper) != (ARPHRD_ETHER, ETH_P_IP, 6, 4, ARP_REQUEST):
        return None
    if tpa != own_ip:
        return None
    body = ARP_BODY.pack(ARPHRD_ETHER, ETH_P_IP, 6, 4, ARP_REPLY, own_mac, own_ip, sha, spa)
    if vlan is None:
        reply = ETH_HEADER.pack(sha, own_mac, ETH_P_ARP) + body
        return reply.ljust(MIN_FRAME, b"\0")
    reply = ETH_HEADER.pack(sha, own_mac, ETH_P_8021Q) + VLAN_TAG.pack(vlan, ETH_P_ARP) + body
    return reply.ljust(MIN_FRAME + VLAN_TAG.size, b"\0")


def open_arp_socket(iface):
    """A packet socket for ARP on iface, and iface's MAC."""
    sock = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETH_P_ARP))
    sock.bind((iface, ETH_P_ARP))
    return sock, sock.getsockname()[4]


def mark_ready(ready_file):
    """Tells the lab, which waits for the file to fill, that the helper works."""
    with open(ready_file, "w") as ready:
        ready.write(f"{os.getpid()}\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vlan", type=int, choices=range(4095), metavar="VID")
    parser.add_argument("iface")
    parser.add_argument("address")
    parser.add_argument("delay_ms", type=int)
    parser.add_argument("ready_file")
    args = parser.parse_args()
    own_ip = socket.inet_aton(args.address)
    sock, own_mac = open_arp_socket(args.iface)
    mark_ready(args.ready_file)
    delay_ms = args.delay_ms

    # Replies wait in a heap ordered by due time; a retried request gets its own reply.
    pending = []
    order = itertools.count()
    while True:
        timeout = max(0.0, pending[0][0] - time.monotonic()) if pending else None
        readable, _, _ = select.select([sock], [], [], timeout)
        if readable:
            frame, addr = sock.recvfrom(2048)
            if addr[2] != PACKET_OUTGOING:
                reply = reply_for(frame, own_mac, own_ip, args.vlan)
                if reply is not None:
                    heapq.heappush(pending, (time.monotonic() + delay_ms / 1000.0, next(order), reply))
        now = time.monotonic()
        while pending and pending[0][0] <= now:
            sock.send(heapq.heappop(pending)[2])


if __name__ == "__main__":
    main()
