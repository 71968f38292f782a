#!/usr/bin/env bash
# Inside a lab with --new-mac 7=NEW: where lumvex-scan --watch sends its events besides its
# output. The system log gets each as one message with the stable tag, as syslog(3) sends it to
# /dev/log; the journal its fields, in its native protocol on /run/systemd/journal/socket (both
# sockets the test's own, in a mount namespace of the program's own: log_sockets); --exec runs
# a program of the test's that records its input and environment. First --test-event sends one
# test event through every path and ends; then the watch, under JOURNAL_STREAM instead of
# --journal, sends host 7's change through them.
# Usage: watch_events.sh LUMVEX_SCAN
set -u
lumvex=$1
. "$(dirname "$0")/../processes.sh"
. "$(dirname "$0")/cli_checks.sh"
. "$(dirname "$0")/watch_checks.sh"
new7=$(sed -n 's/^7=//p' <<<"$LAB_NEW_MACS")
log_sockets || exit 1
cat >"$work/hook" <<EOF2
#!/bin/sh
{ cat; echo "\$LUMVEX_EVENT \$LUMVEX_ADDRESS \$LUMVEX_MAC \$LUMVEX_NETWORK"; } >"$work/hook.\$\$"
EOF2
chmod 755 "$work/hook"

# journal_has EVENT FIELD...: one datagram of the journal for EVENT has every FIELD line.
journal_has() {
    local event=$1 field
    shift
    local entry
    entry=$(awk -v RS= -v event="LUMVEX_EVENT=$event" 'index($0, event "\n")' "$work/journal")
    for field in "$@"; do
        grep -qxF -- "$field" <<<"$entry" ||
            { echo "journal: no $field for $event in: $(cat "$work/journal")"; fail=1; }
    done
}

scan test "$LAB_SCANNER_IP" --watch --test-event --syslog --journal --exec "$work/hook" \
    --metrics-file "$work/test.prom"
[ "$rc" = 0 ] || { echo "--test-event: exit $rc: $(cat "$work/test.err")"; fail=1; }
grep -qE "^[0-9T:Z-]+	test	$LAB_SCANNER_IP	00:00:00:00:00:00	" "$work/test" ||
    { echo "--test-event printed: $(cat "$work/test")"; fail=1; }
await 50 grep -q "LUMVEX_WATCH event=test address=$LAB_SCANNER_IP " "$work/log" ||
    { echo "no test event in the log: $(cat "$work/log")"; fail=1; }
await 50 grep -q "^LUMVEX_EVENT=test$" "$work/journal" || { echo "no test event in the journal"; fail=1; }
journal_has test MESSAGE_ID=56800bd13d33484cae2fd1cc82df6e51 PRIORITY=6 \
    "LUMVEX_NETWORK=${LAB_PREFIX}0/24" "LUMVEX_ADDRESS=$LAB_SCANNER_IP" LUMVEX_MAC=00:00:00:00:00:00
grep -q "^lumvex_watch_events_total{.*event=\"test\".*} 1$" "$work/test.prom" ||
    { echo "metrics: $(grep events_total "$work/test.prom")"; fail=1; }
# The run has ended before the program did.
hooks=("$work"/hook.*)
[ "${#hooks[@]}" = 1 ] && grep -q '"event":"test"' "${hooks[0]}" &&
    grep -qx "test $LAB_SCANNER_IP 00:00:00:00:00:00 ${LAB_PREFIX}0/24" "${hooks[0]}" ||
    { echo "--exec got: $(cat "$work"/hook.*)"; fail=1; }
rm -f "$work"/hook.*

JOURNAL_STREAM=8:1234 watch_start watch --syslog --exec "$work/hook" || exit 1
sleep 4.5 # past the conflict window
$LAB_SWITCH
speak "${LAB_NS_PREFIX}h7"
awaits watch "$work/watch" "changed	${LAB_PREFIX}7	"
awaits watch "$work/log" "lumvex-scan\[[0-9]+\]: LUMVEX_WATCH event=changed address=${LAB_PREFIX}7 mac=$new7 previous=$(lab_mac 7) known=no"
awaits watch "$work/journal" "^LUMVEX_EVENT=changed$"
journal_has changed MESSAGE_ID=bb938b6523694c389480727e322090ec PRIORITY=5 \
    "LUMVEX_ADDRESS=${LAB_PREFIX}7" "LUMVEX_MAC=$new7" "LUMVEX_PREVIOUS_MAC=$(lab_mac 7)" \
    SYSLOG_IDENTIFIER=lumvex-scan
await 100 grep -qs "^changed ${LAB_PREFIX}7 $new7 " "$work"/hook.* ||
    { echo "--exec got: $(cat "$work"/hook.* 2>/dev/null)"; fail=1; }
watch_stop watch
count=$(grep -c "LUMVEX_WATCH event=changed" "$work/log")
[ "$count" = 1 ] || { echo "$count messages: $(cat "$work/log")"; fail=1; }
# daemon.notice: facility 3, priority 5.
grep -q "^<29>.*event=changed" "$work/log" || { echo "not daemon.notice: $(cat "$work/log")"; fail=1; }
[ "$fail" = 0 ] && echo "the test event and the change reached the log, the journal and the program"
exit "$fail"
