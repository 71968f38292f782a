#!/usr/bin/python3
"""Answers NetBIOS node status requests (UDP 137) for one host, as Windows and Samba do.

The node holds NAME<00> (its workstation name, unique), WORKGROUP<00> (a group) and
NAME<20> (its server name); other questions get no answer.
"""
import os
import socket
import struct
import sys

PORT = 137
TYPE_NBSTAT = 0x0021
CLASS_IN = 1
FLAG_RESPONSE = 0x8000
FLAG_AUTHORITATIVE = 0x0400
OPCODE_MASK = 0x7800
NAME_ACTIVE = 0x0400
NAME_GROUP = 0x8000
HEADER = struct.Struct("!HHHHHH")
ENCODED_NAME_LENGTH = 34  # length byte, 32 letters, closing zero


def node_status(request, name, mac):
    """The response to a node status request, else None."""
    if len(request) < HEADER.size + ENCODED_NAME_LENGTH + 4:
        return None
    ident, flags, questions, _, _, _ = HEADER.unpack_from(request)
    if flags & (FLAG_RESPONSE | OPCODE_MASK) or questions != 1:
        return None
    qname = request[HEADER.size:HEADER.size + ENCODED_NAME_LENGTH]
    if qname[0] != 32 or qname[-1] != 0:
        return None
    qtype, qclass = struct.unpack_from("!HH", request, HEADER.size + ENCODED_NAME_LENGTH)
    if (qtype, qclass) != (TYPE_NBSTAT, CLASS_IN):
        return None
    entries = [(name, 0x00, NAME_ACTIVE), ("WORKGROUP", 0x00, NAME_GROUP | NAME_ACTIVE),
               (name, 0x20, NAME_ACTIVE)]
    rdata = bytes([len(entries)])
    for entry_name, suffix, entry_flags in entries:
        rdata += entry_name.encode().ljust(15, b" ") + bytes([suffix]) + struct.pack("!H", entry_flags)
    rdata += mac + bytes(40)  # statistics: the unit id, then counters nobody reads
    return (HEADER.pack(ident, FLAG_RESPONSE | FLAG_AUTHORITATIVE, 0, 1, 0, 0) + qname +
            struct.pack("!HHIH", TYPE_NBSTAT, CLASS_IN, 0, len(rdata)) + rdata)


def main():
    if len(sys.argv) != 5:
        sys.exit("usage: netbios_responder.py ADDRESS NAME MAC READY_FILE")
    address, name, mac_text, ready_file = sys.argv[1:]
    mac = bytes(int(part, 16) for part in mac_text.split(":"))
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind((address, PORT))
    with open(ready_file, "w") as ready:
        ready.write(f"{os.getpid()}\n")
    while True:
        request, peer = sock.recvfrom(2048)
        response = node_status(request, name, mac)
        if response is not None:
            sock.sendto(response, peer)


if __name__ == "__main__":
    main()
