#!/bin/bash
# What both programs answer before they do anything: --version (and -V) prints the version,
# --help the options; an unknown option is named (exit 2); without a desktop session the window
# says so in one line and exits 1, whether the environment names none or Qt cannot reach it.
# Usage: command_line.sh LUMVEX LUMVEX_SCAN VERSION
set -u
lumvex=$1 scan=$2 version=$3
. "$(dirname "$0")/../processes.sh"
fail=0
run() { # expected-status description command...: sets out and err
    local want=$1 what=$2 rc
    shift 2
    out=$(timeout 20 "$@" 2>"$work/err"); rc=$?
    err=$(cat "$work/err")
    [ "$rc" = "$want" ] || { echo "$what: exit $rc, expected $want: $err"; fail=1; }
}
has() { grep -qF -- "$2" <<<"$3" || { echo "$1: no '$2' in: $3"; fail=1; }; }

unset QT_QPA_PLATFORM
run 0 "lumvex --version" "$lumvex" --version
[ "$out" = "lumvex $version" ] || { echo "lumvex --version: '$out', expected 'lumvex $version'"; fail=1; }
run 0 "lumvex-scan --version" "$scan" --version
[ "$out" = "lumvex-scan $version" ] || { echo "lumvex-scan --version: '$out'"; fail=1; }
# -V for both, as other network tools spell it; -v of the window too.
for short in -V -v; do
    run 0 "lumvex $short" "$lumvex" "$short"
    [ "$out" = "lumvex $version" ] || { echo "lumvex $short: '$out'"; fail=1; }
done
run 0 "lumvex-scan -V" "$scan" -V
[ "$out" = "lumvex-scan $version" ] || { echo "lumvex-scan -V: '$out'"; fail=1; }
# Neither needs a display for that.
run 0 "lumvex --help" env -u DISPLAY -u WAYLAND_DISPLAY "$lumvex" --help
for option in --help --version; do has "lumvex --help" "$option" "$out"; done
has "lumvex --help" "Usage: lumvex" "$out"
run 0 "lumvex-scan --help" "$scan" --help
for option in --all --no-names --format --interface --rate --check --history --help --version; do
    has "lumvex-scan --help" "$option" "$out"
done
run 2 "lumvex --bogus" "$lumvex" --bogus
has "lumvex --bogus" "lumvex: unknown option '--bogus'" "$err"
has "lumvex --bogus" "lumvex --help" "$err"

one_line() { # description
    run 1 "$1" "${@:2}"
    [ "$(wc -l <<<"$err")" = 1 ] || { echo "$1: not one line on stderr: $err"; fail=1; }
    has "$1" "lumvex: needs a desktop session" "$err"
}
one_line "no display" env -u DISPLAY -u WAYLAND_DISPLAY "$lumvex"
# A socket path that does not exist: a display number might belong to another X server here.
one_line "unreachable display" env -u WAYLAND_DISPLAY DISPLAY="$work/no-server:0" "$lumvex"

[ "$fail" = 0 ] && echo "PASS"
exit "$fail"
