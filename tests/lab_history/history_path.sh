#!/usr/bin/env bash
# Inside a lab: where the history lives. A state folder that is a link is followed; a named pipe
# in the history's place is set aside by a scan, --check and --history, none of which waits on
# it; a folder nobody may write tells nobody so.
# Usage: history_path.sh LUMVEX_SCAN
set -uo pipefail
scan=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../processes.sh"
fail=0
expect() { local what=$1; shift; "$@" || { echo "FAIL: $what"; fail=1; }; }
# run NAME STATE ARGS...: lumvex-scan ARGS with its history under STATE; output in $work/NAME
# and $work/NAME.err, status in rc (124: still running after 60 s).
run() {
    local name=$1 state=$2
    shift 2
    XDG_STATE_HOME=$state timeout 60 "$scan" "$@" >"$work/$name" 2>"$work/$name.err"
    rc=$?
}

# A state folder kept elsewhere, through a link.
mkdir "$work/elsewhere"
ln -s "$work/elsewhere" "$work/linked"
for name in linked1 linked2; do
    run "$name" "$work/linked" --no-names
    expect "linked folder: $rc $(cat "$work/$name.err")" test "$rc" = 0
done
run linked3 "$work/linked" --history
expect "linked folder, two runs: $(cat "$work/linked3" "$work/linked3.err")" \
    grep -q $'\t2 runs\t' "$work/linked3"
expect "linked folder, the file: $(ls -l "$work/elsewhere/lumvex")" \
    test -f "$work/elsewhere/lumvex/history.sqlite3" -a ! -L "$work/elsewhere/lumvex/history.sqlite3"

# A named pipe where the history should be, before each of them.
for what in scan check history; do
    state=$work/pipe-$what
    mkdir -p "$state/lumvex"
    mkfifo "$state/lumvex/history.sqlite3"
    case $what in
    scan) run "$what" "$state" --no-names; want=0 ;;
    check) run "$what" "$state" --check "${LAB_PREFIX}5"; want=3 ;;
    history) run "$what" "$state" --history; want=0 ;;
    esac
    expect "pipe, $what: exit $rc (124: it waited on the pipe): $(cat "$work/$what.err")" \
        test "$rc" = "$want"
    expect "pipe, $what says so: $(cat "$work/$what.err")" \
        grep -q "history.sqlite3 is a named pipe); kept as .*special-" "$work/$what.err"
    set -- "$state"/lumvex/history.sqlite3.special-*
    expect "pipe, $what: kept aside: $(ls "$state/lumvex")" test -p "$1"
done

# A folder nobody may write, with no history in it yet.
chmod 755 "$work"
mkdir -p "$work/ro/lumvex"
chown -R 65534:65534 "$work/ro"
chmod 555 "$work/ro/lumvex"
for what in --history --no-names; do
    out=$(XDG_STATE_HOME="$work/ro" timeout 60 "$here/../as_nobody.sh" "$scan" "$what" 2>&1)
    rc=$?
    expect "read-only folder, $what: $rc $out" test "$rc" = 1
    expect "read-only folder, $what says why: $out" \
        grep -q "cannot write the history in $work/ro/lumvex: permission denied" <<<"$out"
    expect "read-only folder, $what: not SQLite's words: $out" \
        eval '! grep -q "unable to open database file" <<<"$out"'
done
[ "$fail" = 0 ] && echo "PASS: a linked folder, a named pipe and a folder that cannot be written"
exit "$fail"
