#!/usr/bin/env python3
"""The probe helper as any user may start it, inside a lab.

It refuses a network that is not directly connected (and an interface or rate it does not
know, a DHCP request on a link that is not Ethernet, or bytes for it to send) with its refusal
message and exit 2, before it opens anything; once ready it holds no capability (in a scan and
in either DHCP mode); a scan reports the lab's hosts; and it ends when its caller goes: when
the caller's socket hangs up (in a watch, a scan, a check, or DHCP's listening and asking),
and when the caller dies while another process keeps the socket.

Usage: probe_helper.py LUMVEX_PROBE (in the lab's scanner namespace)
"""
import os
import select
import signal
import socket
import struct
import subprocess
import sys
import time

HELPER = sys.argv[1]
IFACE = os.environ["LAB_SCANNER_IFACE"]
PREFIX = os.environ["LAB_PREFIX"]
HOSTS = {PREFIX + host for host in os.environ["LAB_HOSTS"].split(",")}
READY, REFUSED, RESULTS, RUN_DONE = 1, 2, 3, 4
FAILED, NOT_CONNECTED = 0, 2
# Bound of every wait: the helper answers in milliseconds, a scan of a /24 in about a second.
WAIT_S = 10

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def start(args):
    ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    # Its socket as descriptor 3; never at 3 already, where dup2 would keep close-on-exec.
    high = os.dup(theirs.fileno()) if theirs.fileno() == 3 else theirs.fileno()
    process = subprocess.Popen([HELPER] + args, close_fds=False, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               preexec_fn=lambda: os.dup2(high, 3))
    theirs.close()
    ours.settimeout(WAIT_S)
    return process, ours


def messages(sock):
    """(kind, payload) until the helper closes its end."""
    while True:
        try:
            frame = sock.recv(1 << 16)
        except socket.timeout:
            raise AssertionError("the helper said nothing for %d s" % WAIT_S)
        if not frame:
            return
        version, kind, length = struct.unpack("!BBH", frame[:4])
        assert version == 1 and length == len(frame) - 4, frame
        yield kind, frame[4:]


def results(payload):
    count, = struct.unpack("!H", payload[:2])
    at, out = 2, []
    for _ in range(count):
        address, outcome, has_mac = struct.unpack("!IBB", payload[at:at + 6])
        at += 6 + 6 * has_mac
        others = payload[at]
        at += 1 + 6 * others
        text, = struct.unpack("!H", payload[at:at + 2])
        at += 2 + text
        out.append((socket.inet_ntoa(struct.pack("!I", address)), outcome))
    return out


def capabilities(pid):
    with open("/proc/%d/status" % pid) as status:
        return {line.split(":")[0]: int(line.split()[1], 16)
                for line in status if line.startswith("Cap")}


def gone(pidfd):
    """Whether the process the pidfd holds ends within the bound. A pidfd, not a number: once
    the process is reaped its number may soon be another test's process."""
    return bool(select.select([pidfd], [], [], WAIT_S)[0])


# Refused before anything is opened: the first and only message says why, exit 2.
for args, code, words in [
        (["scan", IFACE, "10.99.0.0/24", "0"], NOT_CONNECTED, "not directly connected"),
        (["scan", IFACE, PREFIX + "0/16", "0"], NOT_CONNECTED, "not directly connected"),
        (["check", IFACE, "10.99.0.5"], NOT_CONNECTED, "not directly connected"),
        (["scan", "nosuch0", PREFIX + "0/24", "0"], FAILED, "no IPv4 interface"),
        (["scan", IFACE, PREFIX + "0/24", "2000000"], FAILED, "not a rate"),
        (["send", IFACE], FAILED, "unknown mode"),
        (["dhcp-servers", "lo"], FAILED, "no Ethernet interface"),
        (["dhcp-listen", "nosuch0"], FAILED, "no IPv4 interface"),
        (["dhcp-servers", IFACE, "0101"], FAILED, "takes 1 arguments"),
        (["dhcp-request", IFACE], FAILED, "unknown mode")]:
    process, sock = start(args)
    said = list(messages(sock))
    status = process.wait(WAIT_S)
    check(status == 2, "%s: exit %s, expected 2" % (args, status))
    check(len(said) == 1 and said[0][0] == REFUSED and said[0][1][0] == code and
          words.encode() in said[0][1], "%s: said %s" % (args, said))

# Without its socket it does nothing.
status = subprocess.run([HELPER, "watch", IFACE], stderr=subprocess.DEVNULL,
                        timeout=WAIT_S).returncode
check(status == 2, "started without its socket: exit %s" % status)

# A scan: ready, without any capability left, then every lab host in use, then done.
process, sock = start(["scan", IFACE, PREFIX + "0/24", "0"])
stream = messages(sock)
check(next(stream)[0] == READY, "the scan did not begin ready")
caps = capabilities(process.pid)
check(caps["CapPrm"] == 0 and caps["CapEff"] == 0, "capabilities while probing: %s" % caps)
answered, done = set(), False
for kind, payload in stream:
    if kind == RESULTS:
        answered |= {address for address, outcome in results(payload) if outcome == 0}
    done |= kind == RUN_DONE
check(done, "the scan never said it was done")
check(HOSTS <= answered, "hosts in use %s, expected %s among them" % (sorted(answered), HOSTS))
check(process.wait(WAIT_S) == 0, "the scan's helper did not end")

# The caller closes its end, whatever the helper is doing: it stops its threads, joins them
# and ends.
# DHCP's modes hold no capability once ready either.
for args in (["watch", IFACE], ["scan", IFACE, PREFIX + "0/24", "0"],
             ["check", IFACE, PREFIX + "7"], ["dhcp-listen", IFACE], ["dhcp-servers", IFACE]):
    process, sock = start(args)
    check(next(messages(sock))[0] == READY, "%s did not begin ready" % args)
    if args[0].startswith("dhcp"):
        caps = capabilities(process.pid)
        check(caps["CapPrm"] == 0 and caps["CapEff"] == 0, "%s: capabilities %s" % (args, caps))
    sock.close()
    check(process.wait(WAIT_S) == 0, "%s: the helper outlived its caller's socket" % args)

# The caller dies while a process of its own keeps the socket open: the helper ends all the
# same (its parent's death kills it).
reader, writer = os.pipe()
middle = os.fork()
if middle == 0:
    os.close(reader)
    process, sock = start(["watch", IFACE])
    next(messages(sock))
    if os.fork() == 0:  # the keeper: holds the socket, outlives the caller
        time.sleep(WAIT_S * 3)
        os._exit(0)
    os.write(writer, b"%d\n" % process.pid)
    time.sleep(WAIT_S * 3)
    os._exit(0)
os.close(writer)
# The helper is the middle's child: its number is its own until the middle is gone.
helper = os.pidfd_open(int(os.read(reader, 64)))
os.kill(middle, signal.SIGKILL)
os.waitpid(middle, 0)
check(gone(helper), "the helper outlived its caller")

print("FAIL" if failures else "PASS", "probe helper:", len(failures), "failures")
sys.exit(1 if failures else 0)
