#!/bin/bash
# Builds labs through "lab run" and checks from outside: the command's status comes back,
# loss and the gateway work, and a finished run leaves no namespace and no /etc/netns entry.
set -euo pipefail
lab=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

leftovers() {
  local prefix
  prefix=$(cat "$1")
  [[ $prefix == lvx*- ]] || { echo "no prefix recorded"; return; }
  ip netns list | awk '{print $1}' | grep "^$prefix" || true
  ls -d "/etc/netns/$prefix"* 2>/dev/null || true
}

# The command's status is the lab's, and teardown is complete even with helpers running.
rc=0
"$lab" run --hosts 5,6 --dns --late 6:50 -- sh -c 'echo "$LAB_NS_PREFIX" >"$1"; exit 7' sh \
  "$work/prefix1" || rc=$?
((rc == 7)) || fail "lab run gave status $rc, expected 7"
left=$(leftovers "$work/prefix1")
[[ -z $left ]] || fail "left behind: $left"

# Teardown signals the lab's processes alone: while a stubborn one has its grace, the number of
# one that ended on TERM goes to a process of this test's, which outlives the lab.
stubborn='
import os, signal, sys, time
signal.signal(signal.SIGTERM, signal.SIG_IGN)
signal.signal(signal.SIGCHLD, signal.SIG_IGN)  # the child is reaped the moment it ends
child = os.fork()
if child == 0:
    signal.signal(signal.SIGTERM, signal.SIG_DFL)
    os.execvp("sleep", ["sleep", "60"])
open(sys.argv[1], "w").write(f"{child}\n")
time.sleep(60)
'
"$lab" run --hosts 5 -- sh -c '/usr/bin/python3 -c "$1" "$2" & while [ ! -s "$2" ]; do sleep 0.05; done' \
  sh "$stubborn" "$work/ended" &
run=$!
for _ in {1..200}; do [[ -s $work/ended ]] && break; sleep 0.05; done
ended=$(cat "$work/ended")
for _ in {1..200}; do [[ -e /proc/$ended ]] || break; sleep 0.01; done
taker='' others=()
for _ in {1..20}; do
  echo $((ended - 1)) >/proc/sys/kernel/ns_last_pid
  sleep 30 &
  [[ $! == "$ended" ]] && { taker=$!; break; }
  # Ended later: a signal before the child has become sleep would run this shell's exit trap.
  others+=("$!")
done
wait "$run" || fail "the stubborn lab gave status $?"
if [[ -n $taker ]]; then
  kill "$taker" 2>/dev/null || fail "teardown signalled $taker, no longer the lab's"
fi
((${#others[@]} == 0)) || kill "${others[@]}"
wait 2>/dev/null || true

# With every frame dropped on the bridge nobody answers.
"$lab" run --hosts 1-4 --loss 100 -- sh -c \
  'echo "$LAB_NS_PREFIX" >"$1"; arp-scan -I "$LAB_SCANNER_IFACE" -q -t 100 -r 1 -l' sh \
  "$work/prefix2" >"$work/loss.txt"
grep -q "^10\." "$work/loss.txt" && fail "hosts answered through a bridge that drops everything"
[[ -z $(leftovers "$work/prefix2") ]] || fail "loss lab left something behind"

# Behind the gateway the lab is reached through the router, which counts what it gets.
"$lab" run --gateway --hosts 9 -- /usr/bin/python3 - "$work/prefix3" <<'PY' || fail "gateway lab"
import os, socket, subprocess, sys
open(sys.argv[1], "w").write(os.environ["LAB_NS_PREFIX"])

def forwarded():
    out = subprocess.run(["ip", "netns", "exec", os.environ["LAB_ROUTER_NS"], "nft", "list",
                          "counter", "inet", "lvxfwd", "forwarded_from_scanner"],
                         capture_output=True, text=True, check=True).stdout
    return int(out.split("packets")[1].split()[0])

before = forwarded()
s = socket.socket()
s.settimeout(5)
try:
    s.connect((os.environ["LAB_PREFIX"] + "9", 9))
    sys.exit("port 9 was open")
except ConnectionRefusedError:
    pass  # the host's reset came back through the router
if forwarded() <= before:
    sys.exit("the router counted nothing")
PY
[[ -z $(leftovers "$work/prefix3") ]] || fail "gateway lab left something behind"

# Options a lab cannot have are refused before anything is built: status 2 and the reason.
while IFS='|' read -r options reason; do
  rc=0
  # shellcheck disable=SC2086 # the options are words
  "$lab" run $options -- true 2>"$work/refusal" || rc=$?
  ((rc == 2)) && grep -qF -- "$reason" "$work/refusal" ||
    fail "lab run $options: status $rc, '$(cat "$work/refusal")', expected 2 and '$reason'"
done <<'CASES'
--hosts 3.100|is not on the lab /24
--prefix-len 16 --hosts 255.255|not a host address of 10.77.0.0/16
--prefix-len 20|--prefix-len takes 16 or 24
--prefix-len 16 --gateway|not in a wide lab (--prefix-len 16): --gateway
--prefix-len 16 --name 5=five.lab|not in a wide lab (--prefix-len 16): --dns
--prefix-len 16 --twin 5|not in a wide lab (--prefix-len 16): --twin
--prefix-len 16 --second-link 5|not in a wide lab (--prefix-len 16): --second-link
--second-link 5 --gateway|--second-link needs the scanner on the lab /24
--second-link 249|second-link host 249
--second-link 5 --hosts 249|host 249 is the scanner's eth1
--intruder --gateway|--intruder needs the scanner on the lab /24
--hosts 5 --tagged 5:7|--tagged 5: the address is in use in the lab
--tagged 5:4095|--tagged takes HOST:VID, VID 0..4094
--mdns-service 5=TV|--mdns-service 5 needs --mdns for that host
--mdns-printer 5=LJ|--mdns-printer 5 needs --mdns for that host
--mac 5=52:54:00:12:34|--mac takes HOST=MAC
--upnp 5=<script>|--upnp takes HOST=NAME
--upnp-liar 6=5 --upnp 5=TV|--upnp-liar 6: host 5 is no --upnp-unicast host
--upnp-padding 5=100|--upnp-padding 5 needs --upnp-unicast for that host
--dhclient 60=printer|--dhclient needs a --dhcp-server
--dhcp-server 2=50-59 --dhclient 2=printer|host 2 cannot be both --dhcp-server and --dhclient
--dhcp-server 2=59-50|--dhcp-server takes HOST=FIRST-LAST, 1..254
--dhcp-server 2=50-59 --dhclient 60=a.b|--dhclient takes HOST=NAME
--prefix-len 16 --dhcp-server 2=50-59|not in a wide lab (--prefix-len 16): --dhcp-server
--hosts 5 --upnp-crowd 4-6|--upnp-crowd 5: the host has its own stack
--upnp-crowd 249-250|host 250 is taken by the scanner
--upnp-crowd 5 --upnp-crowd-delay 0.5|--upnp-crowd-delay takes MS
CASES

# Where ip netns exec cannot bind the lab's hosts file over the machine's (here, in a mount
# namespace of this test's own, the machine has none), the command does not run.
mkdir "$work/etc"
rc=0
unshare --mount --propagation private -- bash -s "$lab" "$work/etc" >"$work/unbound" 2>&1 <<'SH' || rc=$?
lab=$1 etc=$2
mount -t tmpfs lvx-etc "$etc" && mkdir "$etc/upper" "$etc/scratch" &&
  mknod "$etc/upper/hosts" c 0 0 &&
  mount -t overlay lvx-etc -o "lowerdir=/etc,upperdir=$etc/upper,workdir=$etc/scratch" /etc || exit 99
"$lab" run --hosts 1 -- touch "$etc/ran"
rc=$?
[ ! -e "$etc/ran" ] || exit 98
exit "$rc"
SH
((rc == 125)) && grep -q "/etc/hosts is not the lab's copy" "$work/unbound" ||
  fail "without the lab's /etc/hosts: status $rc (98: the command ran), $(cat "$work/unbound")"

((failures == 0)) || exit 1
echo "lifecycle checks passed"
