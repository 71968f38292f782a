#!/bin/bash
# The options of each mode of lumvex-scan (a scan, --suggest, --watch, --check, --history,
# --dhcp-servers, --wake), four ways: as the parser accepts them, as --help, the manual's
# SYNOPSIS and the README's usage name them.
# The parser is asked in a network namespace of its own, where nothing can be probed: an
# option it refuses is named with a hint to --help (exit 2); anything else got past it.
# The usages of a scan, --suggest and a watch end in TARGET... in each. Then the window's
# settings: every key of [PROGRAM] that it reads is in lumvex(1).
# Usage: options.sh LUMVEX_SCAN MANUAL README WINDOW_MANUAL PROJECT_INFO_SOURCE
set -u
program=$1 manual=$2 readme=$3 window_manual=$4 settings_source=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_STATE_HOME=$work/state LC_ALL=C
fail=0
modes="scan --suggest --watch --check --history --dhcp-servers --wake"
value() { # a value the option takes, or nothing
    case $1 in
    --format) echo tsv ;; --interface) echo lo ;; --rate) echo 12 ;; --interval) echo 60 ;;
    --metrics-file) echo "$work/lumvex.prom" ;; --metrics-listen) echo 127.0.0.1:9105 ;;
    --exec) echo /bin/true ;; --watch-list) echo /dev/null ;;
    --dhcp-leases | --dhcp-config | --kea-socket) echo /nonexistent ;;
    --wait) echo 5 ;;
    esac
}

# Usage lines, one per line, from text where each begins with "lumvex-scan" and goes on in
# indented lines: per mode, its options, sorted, one line "MODE OPTION...".
by_mode() {
    sed 's/\\-/-/g' | awk '
        /^ *(usage: )?lumvex-scan/ { if (entry != "") print entry; entry = $0; next }
        /^ +\[/ { entry = entry " " $0 }
        END { if (entry != "") print entry }' |
        while read -r line; do
            options=$(grep -o -- '--[a-z][a-z-]*' <<<"$line" | sort -u)
            mode=scan
            for m in --suggest --watch --check --history --dhcp-servers --wake --help; do
                grep -qx -- "$m" <<<"$options" && mode=$m
            done
            [ "$mode" = --help ] && continue
            echo "$mode" $(grep -vx -- "$mode" <<<"$options")
        done | sort
}

help=$(unshare --net "$program" --help | sed -n '/^usage:/,/^[^ u]/p' | sed '$d' | by_mode)
man_synopsis=$(sed -n '/^\.SH SYNOPSIS/,/^\.SH DESCRIPTION/p' "$manual" |
    sed '1d;$d' | tr '\n' ' ' | sed 's/\.br/\n/g' | sed 's/^ *\.B lumvex\\-scan/lumvex-scan/' |
    sed 's/\.[A-Z]* //g' | by_mode)
readme_usage=$(sed -n '/^## lumvex-scan$/,/^## /p' "$readme" | sed -n '/^```$/,/^```$/p' |
    sed 's/^  */            /' | by_mode)

every=$(unshare --net "$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u |
    grep -vx -e --help -e --version -e --suggest -e --watch -e --check -e --history \
        -e --dhcp-servers -e --wake)
accepted=$(for mode in $modes; do
    words=()
    [ "$mode" = scan ] || words=("$mode")
    list=$mode
    # --dhcp-servers takes no address, --wake its MAC as its value; the others one to probe
    # (none can be: no network here).
    address=10.0.0.1
    [ "$mode" = --dhcp-servers ] && address=
    [ "$mode" = --wake ] && words=(--wake 02:00:00:00:00:01) address=
    for option in $every; do
        # shellcheck disable=SC2046,SC2086
        unshare --net timeout 20 "$program" "${words[@]}" "$option" $(value "$option") $address \
            >/dev/null 2>"$work/err"
        status=$?
        if [ "$status" = 2 ] && grep -q "Try 'lumvex-scan --help'" "$work/err"; then
            continue
        fi
        [ "$status" != 124 ] || echo "FAIL: $mode $option ran until the timeout" >&2
        list="$list $option"
    done
    echo "$list"
done | sort)
[ -n "$accepted" ] && [ "$(wc -l <<<"$accepted")" = 7 ] || { echo "FAIL: the parser: $accepted"; exit 1; }

for source in help man_synopsis readme_usage; do
    [ "${!source}" = "$accepted" ] || {
        echo "FAIL: $source differs from what the parser accepts (<: parser, >: $source):"
        diff <(echo "$accepted") <(echo "${!source}")
        fail=1
    }
done
# A scan, --suggest and a watch take several targets, each source says so: the three usages end
# in them.
help_targets=$(unshare --net "$program" --help | sed -n '/^usage:/,/^[^ u]/p' | grep -c '\[TARGET\.\.\.\]$')
man_targets=$(sed -n '/^\.SH SYNOPSIS/,/^\.SH DESCRIPTION/p' "$manual" | grep -cx '\.RI \[ TARGET \.\.\.\]')
readme_targets=$(sed -n '/^## lumvex-scan$/,/^## /p' "$readme" | sed -n '/^```$/,/^```$/p' |
    grep -c '\[TARGET\.\.\.\]$')
for source in help man readme; do
    count=${source}_targets
    [ "${!count}" = 3 ] || { echo "FAIL: $source: ${!count} usages end in [TARGET...], expected 3"; fail=1; }
done
keys=$(grep -oE '(Read(Integer|String)\("PROGRAM"|ReadCount\(ReadSettings\(\)), "[A-Za-z]+"' "$settings_source" |
    sed 's/.*, "//; s/"$//' | sort -u)
[ "$(wc -w <<<"$keys")" -ge 5 ] || { echo "FAIL: the settings read: '$keys'"; fail=1; }
for key in $keys; do
    grep -q "^\.BI $key=" "$window_manual" || { echo "FAIL: lumvex(1) lacks $key"; fail=1; }
done

[ "$fail" = 0 ] && echo "PASS: the options of each mode:" && echo "$accepted" &&
    echo "and the settings:" $keys
exit "$fail"
