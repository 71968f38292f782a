#!/usr/bin/python3
"""Checks lumvex-scan's listing of one prefix against the lab's truth.

With --all the listing must hold every host address of PREFIX (network and broadcast address
left out) once, ascending; without it only those in use. An address is in use exactly when it
is one of IN_USE, and then its MAC is MAC_PREFIX followed by the last octets of the address
(as many as MAC_PREFIX leaves), as the lab gives them; a free one has no MAC.

Usage: check_listing.py [--all] LISTING PREFIX IN_USE MAC_PREFIX
  LISTING a file of lumvex-scan's output, PREFIX ADDRESS/LEN, IN_USE a comma list of addresses
"""
import argparse
import ipaddress
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--all", action="store_true")
    parser.add_argument("listing")
    parser.add_argument("prefix")
    parser.add_argument("in_use")
    parser.add_argument("mac_prefix")
    args = parser.parse_args()
    network = ipaddress.ip_network(args.prefix, strict=False)
    hosts = list(network.hosts())
    in_use = set(map(ipaddress.ip_address, filter(None, args.in_use.split(",")))) & set(hosts)
    octets = 6 - args.mac_prefix.count(":")

    def mac_of(address):
        return args.mac_prefix + ":".join(f"{b:02x}" for b in address.packed[-octets:])

    want = [a for a in hosts if args.all or a in in_use]
    with open(args.listing, encoding="utf-8", errors="replace") as listing:
        rows = [line.rstrip("\n").split("\t") for line in listing]
    problems = []
    if [row[0] for row in rows] != [str(a) for a in want]:
        got = [row[0] for row in rows]
        problems.append(f"{len(got)} addresses ({', '.join(got[:3])} ... {', '.join(got[-3:])}), "
                        f"expected {len(want)} ({want[0] if want else ''} ... "
                        f"{want[-1] if want else ''}) in order")
    for row in rows:
        if len(row) < 3:
            problems.append(f"short line: {row}")
            continue
        try:
            address = ipaddress.ip_address(row[0])
        except ValueError:
            problems.append(f"not an address: {row[0]}")
            continue
        state, mac = row[1], row[2]
        expected = ("in-use", mac_of(address)) if address in in_use else ("free", "")
        if (state, mac) != expected:
            problems.append(f"{address}: {state} '{mac}', expected {expected[0]} '{expected[1]}'")
    for problem in problems[:20]:
        print(f"{args.prefix}: {problem}")
    if len(problems) > 20:
        print(f"{args.prefix}: ... and {len(problems) - 20} more")
    if problems:
        sys.exit(1)
    print(f"{args.prefix}: {len(rows)} lines, in use {', '.join(map(str, sorted(in_use)))}")


if __name__ == "__main__":
    main()
