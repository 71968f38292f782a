#!/usr/bin/python3
"""Announces one address with a gratuitous ARP request (sender = target = the address) every
INTERVAL_MS ms, and answers nothing. --mac sends it from another MAC than the interface's: a
second device on the link, for as long as it runs.

With the namespace's kernel told not to answer (arp_ignore=8) the host only ever speaks up
unasked: a device that announces itself but ignores requests.
"""
import argparse
import socket
import time

from late_arp_responder import (ARP_BODY, ARP_REQUEST, ARPHRD_ETHER, ETH_HEADER, ETH_P_ARP,
                                ETH_P_IP, MIN_FRAME, mark_ready, open_arp_socket)

BROADCAST = b"\xff" * 6
UNKNOWN_MAC = b"\0" * 6


def announcement(own_mac, own_ip):
    frame = ETH_HEADER.pack(BROADCAST, own_mac, ETH_P_ARP) + ARP_BODY.pack(
        ARPHRD_ETHER, ETH_P_IP, 6, 4, ARP_REQUEST, own_mac, own_ip, UNKNOWN_MAC, own_ip)
    return frame.ljust(MIN_FRAME, b"\0")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("iface")
    parser.add_argument("address")
    parser.add_argument("interval_ms", type=int)
    parser.add_argument("ready_file")
    parser.add_argument("--mac", help="aa:bb:cc:dd:ee:ff instead of the interface's own")
    args = parser.parse_args()
    sock, own_mac = open_arp_socket(args.iface)
    if args.mac:
        own_mac = bytes.fromhex(args.mac.replace(":", ""))
    frame = announcement(own_mac, socket.inet_aton(args.address))
    sock.send(frame)
    # Ready only once the first announcement is out.
    mark_ready(args.ready_file)
    while True:
        time.sleep(args.interval_ms / 1000.0)
        sock.send(frame)


if __name__ == "__main__":
    main()
