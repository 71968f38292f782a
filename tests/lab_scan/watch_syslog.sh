#!/usr/bin/env bash
# Inside a lab with --new-mac 7=NEW: lumvex-scan --watch --syslog sends host 7's change to the
# system log as one message with the stable tag, as syslog(3) does: to /dev/log, which here is
# a socket of the test's own in a mount namespace of its own (nothing reaches the machine's log).
# Usage: watch_syslog.sh LUMVEX_SCAN
set -u
lumvex=$1
. "$(dirname "$0")/../processes.sh"
. "$(dirname "$0")/cli_checks.sh"
. "$(dirname "$0")/watch_checks.sh"
new7=$(sed -n 's/^7=//p' <<<"$LAB_NEW_MACS")
mkdir "$work/dev"
python3 - "$work/dev/log" "$work/log" <<'PY' &
import socket, sys
server = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
server.bind(sys.argv[1])
with open(sys.argv[2], "ab", buffering=0) as out:
    while True:
        out.write(server.recv(65536) + b"\n")
PY
pids+=($!)
await 50 test -S "$work/dev/log" || { echo "no log socket"; exit 1; }
# The program's /dev in a mount namespace of its own: the log socket and the devices it uses.
for device in null zero urandom; do touch "$work/dev/$device"; done
cat >"$work/lumvex-scan" <<EOF2
#!/bin/bash
exec unshare --mount --propagation private bash -c '
    for device in null zero urandom; do mount --bind /dev/\$device "$work/dev/\$device"; done
    mount --bind "$work/dev" /dev && exec "\$0" "\$@"' "$lumvex" "\$@"
EOF2
chmod +x "$work/lumvex-scan"
lumvex=$work/lumvex-scan
watch_start syslog --syslog || exit 1
sleep 4.5 # past the conflict window
$LAB_SWITCH
speak "${LAB_NS_PREFIX}h7"
awaits syslog "$work/syslog" "changed	${LAB_PREFIX}7	"
awaits syslog "$work/log" "lumvex-scan\[[0-9]+\]: LUMVEX_WATCH event=changed address=${LAB_PREFIX}7 mac=$new7 previous=$(lab_mac 7) known=no"
watch_stop syslog
count=$(grep -c LUMVEX_WATCH "$work/log")
[ "$count" = 1 ] || { echo "$count messages: $(cat "$work/log")"; fail=1; }
# daemon.notice: facility 3, priority 5.
grep -q "^<29>" "$work/log" || { echo "not daemon.notice: $(cat "$work/log")"; fail=1; }
[ "$fail" = 0 ] && echo "the change reached the log socket as one tagged message"
exit "$fail"
