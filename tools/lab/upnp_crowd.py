#!/usr/bin/python3
"""Many UPnP devices in one stack: every address of DEVICES is a device of its own, with the
lab's description (upnp_responder.py's) naming it, served on port 49152 of that address.

Usage: upnp_crowd.py IFACE DEVICES GETS OPEN READY [DELAY_MS]
DEVICES holds one "ADDRESS NAME" line per device. Each device answers an SSDP search sent to
its own address at once and one sent to the group after a random delay of up to MX seconds,
as devices must; each answer goes out from the device's own address. A device serves its
description DELAY_MS (default 0) after the request came, as a small device busy with other
work does; each request appends "ADDRESS CLIENT" to the file GETS and the number of requests
the crowd then holds unanswered, itself included, to the file OPEN. One thread serves them
all, so the scanner meets the bursts a crowd of real devices sends.
"""
import heapq
import random
import re
import selectors
import socket
import struct
import sys
import time

from upnp_responder import DESCRIPTION, HTTP_PORT, SSDP_PORT

GROUP = "239.255.255.250"
IP_PKTINFO = getattr(socket, "IP_PKTINFO", 8)  # Linux's, where Python does not name it
MAX_REQUEST = 4096


def search_answer(address):
    return ("HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=1800\r\nEXT:\r\n"
            f"LOCATION: http://{address}:{HTTP_PORT}/description.xml\r\n"
            "SERVER: Linux UPnP/1.1 lab-crowd/1\r\nST: upnp:rootdevice\r\n"
            f"USN: uuid:6c76-{address}::upnp:rootdevice\r\n\r\n").encode()


def description_reply(name):
    body = DESCRIPTION.format("", name).encode()
    return (b"HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=\"utf-8\"\r\n"
            b"Content-Length: %d\r\nConnection: close\r\n\r\n" % len(body)) + body


class Crowd:
    def __init__(self, iface, devices, gets, held, delay):
        self.devices = devices
        self.gets = open(gets, "a", buffering=1)
        self.held = open(held, "a", buffering=1)
        self.holding = 0
        self.delay = delay
        self.due = []  # (time, order, what to do then): answers to the group, replies
        self.order = 0
        self.requests = {}  # connection: (the request so far, the client's address)
        self.selector = selectors.DefaultSelector()
        self.ssdp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.ssdp.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.ssdp.setsockopt(socket.IPPROTO_IP, IP_PKTINFO, 1)
        self.ssdp.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1 << 20)
        self.ssdp.bind(("0.0.0.0", SSDP_PORT))
        index = socket.if_nametoindex(iface)
        self.ssdp.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                             socket.inet_aton(GROUP) + struct.pack("=4si", b"\0" * 4, index))
        self.ssdp.setblocking(False)
        self.selector.register(self.ssdp, selectors.EVENT_READ, self.on_search)
        self.http = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.http.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.http.bind(("0.0.0.0", HTTP_PORT))
        self.http.listen(4096)
        self.http.setblocking(False)
        self.selector.register(self.http, selectors.EVENT_READ, self.on_accept)

    def answer(self, address, peer):
        # The device's own address as the source, from a socket bound to every address.
        info = struct.pack("=i4s4s", 0, socket.inet_aton(address), b"\0" * 4)
        try:
            self.ssdp.sendmsg([search_answer(address)],
                              [(socket.IPPROTO_IP, IP_PKTINFO, info)], 0, peer)
        except BlockingIOError:
            pass  # a full send buffer loses this answer, as on a busy device

    def on_search(self, _):
        while True:
            try:
                data, ancillary, _, peer = self.ssdp.recvmsg(2048, 64)
            except BlockingIOError:
                return
            if not data.startswith(b"M-SEARCH * HTTP/1.1\r\n"):
                continue
            to = None
            for level, kind, value in ancillary:
                if level == socket.IPPROTO_IP and kind == IP_PKTINFO:
                    to = socket.inet_ntoa(value[8:12])
            if to in self.devices:
                self.answer(to, peer)
            elif to == GROUP:
                mx = re.search(rb"\r\nMX:\s*(\d+)", data, re.IGNORECASE)
                wait = min(int(mx.group(1)), 5) if mx else 1
                for address in self.devices:
                    self.later(random.uniform(0, wait), lambda a=address: self.answer(a, peer))

    def later(self, seconds, then):
        self.order += 1
        heapq.heappush(self.due, (time.monotonic() + seconds, self.order, then))

    def on_accept(self, _):
        while True:
            try:
                connection, peer = self.http.accept()
            except BlockingIOError:
                return
            connection.setblocking(False)
            self.requests[connection] = (b"", peer[0])
            self.selector.register(connection, selectors.EVENT_READ, self.on_request)

    def on_request(self, connection):
        try:
            data = connection.recv(MAX_REQUEST)
        except BlockingIOError:
            return
        except OSError:
            data = b""
        request, client = self.requests[connection]
        request += data
        self.requests[connection] = (request, client)
        if data and b"\r\n\r\n" not in request and len(request) < MAX_REQUEST:
            return
        self.selector.unregister(connection)
        del self.requests[connection]
        if not data:
            connection.close()
            return
        address = connection.getsockname()[0]
        self.gets.write(f"{address} {client}\n")
        self.holding += 1
        self.held.write(f"{self.holding}\n")
        self.later(self.delay, lambda: self.reply(connection, address))

    def reply(self, connection, address):
        try:
            # A few hundred bytes: the socket's send buffer takes it whole.
            connection.send(description_reply(self.devices.get(address, "")))
        except OSError:
            pass
        connection.close()
        self.holding -= 1

    def run(self):
        while True:
            timeout = max(0.0, self.due[0][0] - time.monotonic()) if self.due else None
            for key, _ in self.selector.select(timeout):
                key.data(key.fileobj)
            now = time.monotonic()
            while self.due and self.due[0][0] <= now:
                heapq.heappop(self.due)[2]()


def main():
    iface, devices_file, gets, held, ready = sys.argv[1:6]
    delay = int(sys.argv[6]) / 1000 if len(sys.argv) > 6 else 0
    devices = {}
    with open(devices_file) as f:
        for line in f:
            address, _, name = line.rstrip("\n").partition(" ")
            devices[address] = name
    crowd = Crowd(iface, devices, gets, held, delay)
    with open(ready, "w") as f:
        f.write("ready\n")
    crowd.run()


if __name__ == "__main__":
    main()
