#!/usr/bin/env bash
# Inside a lab: a history that cannot be written is still read. --history lists it as nobody
# in a folder that nobody may not write, and as root on a full disk; a scan on the full disk
# still prints its hosts, then fails for the run it cannot record.
# Usage: readonly_cli.sh LUMVEX_SCAN
set -uo pipefail
scan=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../processes.sh"
fail=0
expect() { local what=$1; shift; "$@" || { echo "FAIL: $what"; fail=1; }; }
history=$XDG_STATE_HOME/lumvex/history.sqlite3
"$scan" --no-names >/dev/null 2>"$work/err" || { cat "$work/err"; exit 1; }
# The run ends without waiting to fold its log back into the file; --history does it (a log
# already there would give a write the room it needs, and the folder the index it needs).
"$scan" --history >/dev/null || { echo "FAIL: --history"; exit 1; }
[ ! -e "$history-wal" ] || { echo "FAIL: the log was not folded back"; exit 1; }

chmod 755 "$work"
mkdir -p "$work/ro/lumvex"
cp "$history" "$work/ro/lumvex/"
chown -R 65534:65534 "$work/ro"
chmod 555 "$work/ro/lumvex"
out=$(XDG_STATE_HOME="$work/ro" "$(dirname "$0")/../as_nobody.sh" "$scan" --history 2>&1); rc=$?
expect "read-only folder: $rc $out" test "$rc" = 0
expect "read-only folder, the run: $out" grep -q $'\t1 runs\t' <<<"$out"
expect "read-only folder, nothing added: $(ls "$work/ro/lumvex")" \
  test "$(ls "$work/ro/lumvex")" = history.sqlite3

# A full disk: a small file system filled up, in a mount namespace of this test's own.
mkdir "$work/full"
unshare --mount --propagation private -- bash -s "$work/full" "$history" "$scan" "$work" <<'SH'
full=$1 history=$2 scan=$3 work=$4
mount -t tmpfs -o size=1m tmpfs "$full" || exit 1
mkdir "$full/lumvex" && cp "$history" "$full/lumvex/" || exit 1
dd if=/dev/zero of="$full/filler" bs=4k 2>/dev/null
export XDG_STATE_HOME=$full
"$scan" --history >"$work/full.out" 2>&1; echo $? >"$work/full.rc"
"$scan" --no-names >"$work/scan.out" 2>"$work/scan.err"; echo $? >"$work/scan.rc"
SH
expect "full disk: $(cat "$work/full.rc" 2>/dev/null) $(cat "$work/full.out" 2>/dev/null)" \
  test "$(cat "$work/full.rc" 2>/dev/null)" = 0
expect "full disk, the run: $(cat "$work/full.out" 2>/dev/null)" grep -q $'\t1 runs\t' "$work/full.out"
expect "full disk, a scan fails: $(cat "$work/scan.rc" 2>/dev/null)" \
  test "$(cat "$work/scan.rc" 2>/dev/null)" = 1
expect "full disk, the scan's hosts: $(cat "$work/scan.out" 2>/dev/null)" \
  grep -q "^${LAB_PREFIX}5"$'\tin-use' "$work/scan.out"
expect "full disk, why: $(cat "$work/scan.err" 2>/dev/null)" \
  grep -q "history not written: .*cannot be written" "$work/scan.err"
[ "$fail" = 0 ] && echo "PASS: read on a read-only folder and on a full disk"
exit "$fail"
