#!/usr/bin/env bash
# Inside a lab: lumvex-scan's answers that probe nothing: help, a bad option or value, an option
# that the mode would ignore, and refused addresses, the empty one included, also for --check
# (exit 2, the refusal on stderr, nothing on stdout); then one scan that joins every value with
# '=' and gives the address after '--'.
set -u
scan=$1
fail=0
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
run() { # expected-status description command...: sets out and err
    local want=$1 what=$2 rc
    shift 2
    out=$("$@" 2>"$errors"); rc=$?
    err=$(cat "$errors")
    [ "$rc" = "$want" ] || { echo "$what: exit $rc, expected $want"; fail=1; }
}
# Exit 2 and nothing on stdout; stderr has the text, the hint to --help and not the usage.
refused() { # description expected-text command...
    local what=$1 text=$2
    shift 2
    run 2 "$what" "$@"
    [ -z "$out" ] || { echo "$what: printed on stdout"; fail=1; }
    grep -qF -- "$text" <<<"$err" || { echo "$what: no '$text': $err"; fail=1; }
    grep -qF "Try 'lumvex-scan --help'" <<<"$err" || { echo "$what: no hint to --help"; fail=1; }
    ! grep -q "usage:" <<<"$err" || { echo "$what: printed the whole usage"; fail=1; }
}
run 0 "--help" "$scan" --help
grep -q "usage: lumvex-scan" <<<"$out" || { echo "--help: no usage"; fail=1; }
refused "unknown option" "unknown option '--bogus'" "$scan" --bogus
refused "unknown option with a value" "unknown option '--bogus'" "$scan" --bogus=1
refused "unknown format" "not 'xml'" "$scan" --format xml
refused "unknown format after =" "not 'xml'" "$scan" --format=xml
refused "format without a name" "'--format' needs a value" "$scan" --format
refused "a value for a switch" "'--all' takes no value" "$scan" --all=yes
refused "rate not a number" "not '5x'" "$scan" --rate=5x
refused "empty interface" "--interface needs" "$scan" --interface=
refused "a repeated option" "'--format' is given more than once" "$scan" --format tsv --format=csv
refused "a repeated switch" "'--check' is given more than once" "$scan" --check "${LAB_PREFIX}1" --check
refused "two addresses to check" "not also '${LAB_PREFIX}2'" "$scan" --check "${LAB_PREFIX}1" "${LAB_PREFIX}2"
refused "--check with --history" "do not go together" "$scan" --check --history "${LAB_PREFIX}1"
refused "--check without an address" "--check needs an ADDRESS" "$scan" --check
for mode in --check --history; do
    for option in --all --no-names "--format tsv" --format=csv "--rate 5" \
        "--interface $LAB_SCANNER_IFACE"; do
        # shellcheck disable=SC2086 # an option and its value are two words
        refused "$option with $mode" "${option%%[ =]*} is for a scan; $mode does not use it" \
            "$scan" $mode "${LAB_PREFIX}5" $option
    done
done
refused "--interval without --watch" "--interval is for --watch" "$scan" --interval 5
refused "--syslog without --watch" "--syslog is for --watch" "$scan" --syslog
refused "--interval of 0" "1 to 86400, not '0'" "$scan" --watch --interval 0
refused "--watch with csv" "--watch prints tsv or json, not 'csv'" "$scan" --watch --format csv
refused "--watch with --all" "--all is for a scan's list" "$scan" --watch --all
refused "--watch with --check" "--watch is for a scan; --check does not use it" "$scan" --check "${LAB_PREFIX}5" --watch
for address in 10.77.0.0 10.77.0.255; do
    run 2 "--check '$address'" "$scan" --check "$address"
    grep -q "not a host address" <<<"$err" || { echo "--check '$address': no refusal"; fail=1; }
done
for address in 192.168.0 1.2.3.4.5 192.168.0.256 192.168.-1.5 192.168.0.a "" ; do
    run 2 "address '$address'" "$scan" --no-names "$address"
    [ -z "$out" ] || { echo "address '$address': printed results"; fail=1; }
    grep -q "not an IPv4 address" <<<"$err" || { echo "address '$address': no refusal"; fail=1; }
done
run 0 "--version" "$scan" --version
grep -qx "lumvex-scan [0-9][0-9.]*" <<<"$out" || { echo "--version: '$out'"; fail=1; }

# The values joined with '=' and the address after '--' take effect.
run 0 "'=' spellings" "$scan" --no-names --format=json --rate=100000 \
    --interface="$LAB_SCANNER_IFACE" -- "${LAB_PREFIX}0/24"
# json_is GATEWAY_MAC: the JSON in $out has its version, the CIDR alone as its network and
# GATEWAY_MAC ("" for null) in its own field.
json_is() {
    REPORT=$out python3 - "$LAB_PREFIX" "$1" <<'PY' || { echo "--format=json: $(head -c 300 <<<"$out")"; fail=1; }
import json, os, sys
run = json.loads(os.environ["REPORT"])
prefix, gateway = sys.argv[1:]
assert run["format_version"] == 1, run["format_version"]
assert run["network"] == prefix + "0/24", run["network"]
assert run["gateway_mac"] == (gateway or None), run["gateway_mac"]
PY
}
json_is ""
for n in ${LAB_HOSTS//,/ }; do
    grep -qF "\"address\":\"$LAB_PREFIX$n\"" <<<"$out" || { echo "'=' spellings: no $LAB_PREFIX$n"; fail=1; }
done
grep -q " on $LAB_SCANNER_IFACE, " <<<"$err" || { echo "--interface=: not on $LAB_SCANNER_IFACE: $err"; fail=1; }
# With a default gateway on the link its MAC is a field of its own (the network used to be the
# CIDR with the gateway's MAC after it).
gateway=${LAB_HOSTS%%,*}
ip route add default via "$LAB_PREFIX$gateway" dev "$LAB_SCANNER_IFACE"
run 0 "json with a gateway" "$scan" --no-names --format json
json_is "$(printf '%s%02x' "$LAB_MAC_PREFIX" "$gateway")"
ip route del default
[ "$fail" = 0 ] && echo "refusals, help and the '=' spellings as expected"
exit "$fail"
