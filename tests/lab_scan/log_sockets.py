#!/usr/bin/env python3
"""Receives datagrams on a Unix socket of its own until killed, as the system log or the journal
would. syslog: each datagram as one line of OUT. journal: each datagram read as the journal's
native protocol (NAME=VALUE lines, or NAME, a 64-bit little-endian size and the value's bytes,
then a newline; a large one arrives as a sealed memfd instead), written as NAME=VALUE lines with
any newline of a value escaped as \\n, and an empty line after each datagram.
Usage: log_sockets.py syslog|journal SOCKET OUT"""
import os
import socket
import struct
import sys


def journal_fields(data):
    fields, at = [], 0
    while at < len(data):
        end = data.index(b"\n", at)
        line = data[at:end]
        if b"=" in line:
            name, value = line.split(b"=", 1)
            at = end + 1
        else:
            name = line
            (size,) = struct.unpack_from("<Q", data, end + 1)
            value = data[end + 9:end + 9 + size]
            if data[end + 9 + size:end + 10 + size] != b"\n":
                raise ValueError("no newline after a binary field")
            at = end + 10 + size
        fields.append(name + b"=" + value.replace(b"\n", b"\\n"))
    return b"".join(field + b"\n" for field in fields) + b"\n"


def main():
    kind, path, out_path = sys.argv[1:4]
    server = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
    server.bind(path)
    os.chmod(path, 0o666)
    with open(out_path, "ab", buffering=0) as out:
        while True:
            data, fds, _, _ = socket.recv_fds(server, 1 << 20, 1)
            for fd in fds:
                data = os.pread(fd, os.fstat(fd).st_size, 0)
                os.close(fd)
            out.write(journal_fields(data) if kind == "journal" else data + b"\n")


main()
