# Sourced by the lab tests of lumvex-scan's command line, after processes.sh (and recorder.sh
# where they record), with the binary in $lumvex. Failures set fail=1.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scan_limit=300
fail=0
# What lumvex-scan runs under, e.g. "${unprivileged[@]}"; nothing for root.
run_as=()

# scan NAME ARGS...: lumvex-scan ARGS, its output in $work/NAME and $work/NAME.err, its status
# in rc (124 with a message when it has not ended within $scan_limit s).
scan() {
    local name=$1
    shift
    timeout "$scan_limit" "${run_as[@]}" "$lumvex" "$@" >"$work/$name" 2>"$work/$name.err"
    rc=$?
    [ "$rc" != 124 ] || echo "lumvex-scan $*: still running after $scan_limit s"
}

# refused STATUS TEXT ARGS...: lumvex-scan ARGS exits STATUS without printing a result, and
# says why on stderr (with TEXT in it, when TEXT is not empty).
refused() {
    local want=$1 text=$2
    shift 2
    scan refusal "$@"
    [ "$rc" = "$want" ] || { echo "lumvex-scan $*: exit $rc, expected $want"; fail=1; }
    [ ! -s "$work/refusal" ] || { echo "lumvex-scan $*: printed $(head -c 200 "$work/refusal")"; fail=1; }
    grep -qF -- "${text:-lumvex-scan}" "$work/refusal.err" ||
        { echo "lumvex-scan $*: no reason ('$text') on stderr: $(cat "$work/refusal.err")"; fail=1; }
}

# listed NAME PREFIX IN_USE MAC_PREFIX [--all]: scan NAME ended well and listed PREFIX as the
# lab has it (check_listing.py).
listed() {
    [ "$rc" = 0 ] || { echo "lumvex-scan for $2: exit $rc: $(tail -3 "$work/$1.err")"; fail=1; return; }
    python3 "$here/check_listing.py" ${5:+"$5"} "$work/$1" "$2" "$3" "$4" || fail=1
}

# row NAME ADDRESS: ADDRESS's line of scan NAME's output.
row() { awk -F'\t' -v a="$2" '$1 == a' "$work/$1"; }

# checked ADDRESS STATUS STATE MAC: lumvex-scan --check ADDRESS exits STATUS, its line saying
# STATE and MAC.
checked() {
    scan check --check "$1"
    [ "$rc" = "$2" ] || { echo "--check $1: exit $rc, expected $2: $(cat "$work/check.err")"; fail=1; }
    [ "$(cut -f1-3 "$work/check")" = "$1"$'\t'"$3"$'\t'"$4" ] ||
        { echo "--check $1 printed '$(cat "$work/check")', expected $3 '$4'"; fail=1; }
}
