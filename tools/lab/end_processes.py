#!/usr/bin/python3
"""Ends every process inside the given network namespaces: TERM, then KILL for those still
running two seconds later, and again for any they started meanwhile.

A process is held by a pidfd from the moment it is found in a namespace, and every signal goes
through that pidfd: labs side by side reuse process numbers within seconds, and a number
signalled after its process ended may name a process of another lab.

Usage: end_processes.py NAMESPACE...
"""
import os
import select
import signal
import sys
import time

NETNS_DIR = "/run/netns"
GRACE_S = 2.0
ROUNDS = 3


def namespace_ids(names):
    ids = set()
    for name in names:
        try:
            info = os.stat(os.path.join(NETNS_DIR, name))
        except FileNotFoundError:
            continue
        ids.add((info.st_dev, info.st_ino))
    return ids


def held_processes(ids):
    """pidfds of the live processes now in one of the namespaces ids."""
    held = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            pidfd = os.pidfd_open(int(entry))
        except OSError:
            continue
        try:
            info = os.stat(f"/proc/{entry}/ns/net")
            if (info.st_dev, info.st_ino) in ids:
                # Still alive after the look: the look was at the process the pidfd holds.
                signal.pidfd_send_signal(pidfd, 0)
                held.append(pidfd)
                continue
        except OSError:
            pass
        os.close(pidfd)
    return held


def send(pidfds, signum):
    for pidfd in pidfds:
        try:
            signal.pidfd_send_signal(pidfd, signum)
        except ProcessLookupError:
            pass


def still_running(pidfds, seconds):
    """Waits up to seconds for the processes to end; returns the pidfds of those that did not.
    A pidfd turns readable when its process ends."""
    poller = select.poll()
    for pidfd in pidfds:
        poller.register(pidfd, select.POLLIN)
    running = set(pidfds)
    deadline = time.monotonic() + seconds
    while running:
        left = deadline - time.monotonic()
        if left <= 0:
            break
        for pidfd, _ in poller.poll(left * 1000):
            running.discard(pidfd)
            poller.unregister(pidfd)
    return running


def main():
    ids = namespace_ids(sys.argv[1:])
    for _ in range(ROUNDS):
        held = held_processes(ids)
        if not held:
            return
        send(held, signal.SIGTERM)
        stubborn = still_running(held, GRACE_S)
        send(stubborn, signal.SIGKILL)
        still_running(stubborn, GRACE_S)
        for pidfd in held:
            os.close(pidfd)


if __name__ == "__main__":
    main()
