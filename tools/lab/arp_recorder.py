#!/usr/bin/python3
"""Records every ARP request that enters a link from the device at its other end.

Runs on the lab's side of a veth (the scanner's bridge port), so it sees what the scanner put
on the wire however it sent it. Prints "ready" once it listens; on TERM or INT it prints

    requests N           every request counted by the kernel, those it could not queue included
    broadcast N          the requests read that went to every device, as a scan's do (the
                         kernel checks a neighbour it knows with a request to that one alone)
    dropped N            requests the socket had no room for (they have no time)
    max_in_one_second N  the most requests within any one second (a window sliding over the
                         kernel's receive times)
    max_in_five_seconds N  the same within any five seconds (a switch's ARP throttle may count
                         over such a window)

Usage: arp_recorder.py IFACE
"""
import ctypes
import select
import signal
import socket
import struct
import sys
import time

ETH_P_ALL = 0x0003
SOL_PACKET = 263
PACKET_STATISTICS = 6
PACKET_IGNORE_OUTGOING = 23
SO_ATTACH_FILTER = 26
SO_TIMESTAMPNS = 35
SO_RCVBUFFORCE = 33
RECEIVE_BUFFER = 64 << 20  # a /16 sent at link speed is a few hundred thousand frames
GRACE_S = 0.1  # frames already stamped may still be on their way to the socket
SECOND_NS = 1_000_000_000
BROADCAST = b"\xff" * 6

# Classic BPF: keep ARP (ethertype 0x0806 at byte 12) requests (operation 1 at byte 20).
FILTER = [
    (0x28, 0, 0, 12),      # ldh [12]
    (0x15, 0, 3, 0x0806),  # jeq ARP, else reject
    (0x28, 0, 0, 20),      # ldh [20]
    (0x15, 0, 1, 1),       # jeq request, else reject
    (0x06, 0, 0, 64),      # accept the first 64 bytes
    (0x06, 0, 0, 0),       # reject
]


def attach_filter(sock):
    program = b"".join(struct.pack("HBBI", *insn) for insn in FILTER)
    buffer = ctypes.create_string_buffer(program)
    fprog = struct.pack("HL", len(FILTER), ctypes.addressof(buffer))
    sock.setsockopt(socket.SOL_SOCKET, SO_ATTACH_FILTER, fprog)


def open_socket(iface):
    # Protocol 0 receives nothing until bind, so no frame passes before the filter is on. A tap
    # (ETH_P_ALL) sees frames a bridge takes; a socket for one protocol would not.
    sock = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, 0)
    attach_filter(sock)
    sock.setsockopt(SOL_PACKET, PACKET_IGNORE_OUTGOING, 1)  # what the bridge sends the device
    sock.setsockopt(socket.SOL_SOCKET, SO_RCVBUFFORCE, RECEIVE_BUFFER)
    sock.setsockopt(socket.SOL_SOCKET, SO_TIMESTAMPNS, 1)
    sock.bind((iface, ETH_P_ALL))
    return sock


def drain(sock, times):
    """Reads every frame queued now; their receive times in ns go to times. Returns how many of
    them went to the broadcast address."""
    broadcast = 0
    while True:
        try:
            frame, ancillary, _, _ = sock.recvmsg(64, 64, socket.MSG_DONTWAIT)
        except BlockingIOError:
            return broadcast
        broadcast += frame[:6] == BROADCAST
        for level, kind, data in ancillary:
            if level == socket.SOL_SOCKET and kind == SO_TIMESTAMPNS:
                seconds, nanoseconds = struct.unpack("ll", data[:16])
                times.append(seconds * SECOND_NS + nanoseconds)


def max_in_window(times, window_ns):
    best, first = 0, 0
    for last, at in enumerate(times):
        while at - times[first] >= window_ns:
            first += 1
        best = max(best, last - first + 1)
    return best


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: arp_recorder.py IFACE")
    sock = open_socket(sys.argv[1])
    stop = []
    for signo in (signal.SIGTERM, signal.SIGINT):
        signal.signal(signo, lambda *_: stop.append(True))
    print("ready", flush=True)
    times = []
    broadcast = 0
    while not stop:
        try:
            select.select([sock], [], [], 0.2)
        except InterruptedError:
            pass
        broadcast += drain(sock, times)
    deadline = time.monotonic() + GRACE_S
    while (left := deadline - time.monotonic()) > 0:
        select.select([sock], [], [], left)
        broadcast += drain(sock, times)
    counted, dropped = struct.unpack("II", sock.getsockopt(SOL_PACKET, PACKET_STATISTICS, 8))
    times.sort()
    print(f"requests {counted}\nbroadcast {broadcast}\ndropped {dropped}\n"
          f"max_in_one_second {max_in_window(times, SECOND_NS)}\n"
          f"max_in_five_seconds {max_in_window(times, 5 * SECOND_NS)}", flush=True)


if __name__ == "__main__":
    main()
