#!/usr/bin/python3
"""Sends forged gratuitous ARP: COUNT announcements (sender = target address), each from a MAC
of its own (02:66:NN:NN:NN:NN, locally administered) for a host address of the /24 PREFIX, in
turn, RATE a second, then prints "sent N" and ends. COUNT 0: until TERM or INT, the MACs
repeating after MACS of them.

What a hostile or broken device on the LAN can do to a listener: thousands of MACs it never
saw, or (soak) a steady load of ARP to hold for hours.
"""
import argparse
import signal
import socket
import struct
import sys
import time

from arp_announcer import announcement
from late_arp_responder import open_arp_socket


def forged(index, prefix, hosts):
    mac = b"\x02\x66" + struct.pack("!I", index)
    return announcement(mac, socket.inet_aton(prefix + str(hosts[index % len(hosts)])))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("iface")
    parser.add_argument("prefix", help="the /24 as 10.77.0.")
    parser.add_argument("count", type=int)
    parser.add_argument("rate", type=int)
    parser.add_argument("--macs", type=int, default=1 << 20)
    parser.add_argument("--hosts", default="1-254", help="FIRST-LAST host numbers to forge")
    args = parser.parse_args()
    first, last = (int(n) for n in args.hosts.split("-"))
    hosts = list(range(first, last + 1))
    sock, _ = open_arp_socket(args.iface)
    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(1))
    signal.signal(signal.SIGINT, lambda *_: stop.append(1))
    start = time.monotonic()
    sent = 0
    while not stop and (args.count == 0 or sent < args.count):
        # Paced against the start, so that a late wake-up catches up instead of drifting.
        due = start + sent / args.rate
        now = time.monotonic()
        if due > now:
            time.sleep(due - now)
        sock.send(forged(sent % args.macs, args.prefix, hosts))
        sent += 1
    print("sent", sent, flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
