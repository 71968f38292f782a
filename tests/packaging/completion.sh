#!/bin/bash
# The bash completion of lumvex-scan, loaded in a bash without the bash-completion package: it
# registers itself and completes the options, the formats (after a space and after '='), and
# the machine's interfaces (for --interface and after a TARGET's '@').
# Usage: completion.sh COMPLETION_FILE
set -u
fail=0
# shellcheck source=/dev/null
. "$1" || { echo "FAIL: $1 does not load"; exit 1; }
[ "$(complete -p lumvex-scan)" = "complete -F _lumvex_scan lumvex-scan" ] ||
    { echo "FAIL: not registered: $(complete -p lumvex-scan 2>&1)"; fail=1; }
complete_words() { # the words of the line, the last one being completed: sets COMPREPLY
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    _lumvex_scan lumvex-scan "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
}
completes() { # expected-offer words...
    local want=$1
    shift
    complete_words "$@"
    [ "${COMPREPLY[*]}" = "$want" ] ||
        { echo "FAIL: '$*' offers '${COMPREPLY[*]}', expected '$want'"; fail=1; }
}
completes "--format" lumvex-scan --for
completes "tsv csv json netbox-csv phpipam-csv" lumvex-scan --format ""
completes "netbox-csv" lumvex-scan --format n
completes "csv" lumvex-scan --all --format c
# bash splits "--format=j" at the '=' into three words.
completes "tsv csv json netbox-csv phpipam-csv" lumvex-scan --format =
completes "json" lumvex-scan --format = j
completes "--history --help" lumvex-scan --h
completes "--wake --watch --watch-list" lumvex-scan --wa
completes "--interface --wait" lumvex-scan --wake 10.0.0.5 --
completes "--wait" lumvex-scan --wake 10.0.0.5 --interface lo --
completes "--rate" lumvex-scan --no-names --r
completes "" lumvex-scan --all --check
completes "--dhcp-leases --dhcp-config --kea-socket --interface" lumvex-scan --check -
completes "--dhcp-leases --dhcp-config --kea-socket --interface" lumvex-scan --check --dhcp-leases a 10.0.0.1 -
completes "" lumvex-scan -V --
completes "" lumvex-scan --rate ""
completes "--wake --watch --watch-list" lumvex-scan --w
completes "" lumvex-scan --watch --interval ""
completes "--syslog" lumvex-scan --watch --s
# Each mode offers only what it takes.
metrics="--metrics-file --metrics-listen --journal --exec --test-event --watch-list"
completes "--interval --syslog --no-names --format --interface --rate $metrics" lumvex-scan --watch --
dhcp="--dhcp-leases --dhcp-config --kea-socket"
completes "--no-names --format --interface --rate --metrics-file $dhcp" lumvex-scan --all --
completes "--no-names --interface --rate --metrics-file $dhcp" lumvex-scan --suggest --
completes "--no-names --interface --rate --metrics-file $dhcp" lumvex-scan --suggest 3 --
completes "--no-names --format --interface --rate --metrics-file --all --suggest $dhcp" \
    lumvex-scan --dhcp-leases a --
completes "--watch --syslog --no-names --format --interface --rate $metrics" lumvex-scan --interval 5 --
completes "--watch --interval --syslog --no-names --format --interface --rate --metrics-file --journal --exec --test-event --watch-list" \
    lumvex-scan --metrics-listen 127.0.0.1:9105 --
completes "/bin/true" lumvex-scan --watch --exec /bin/true
completes "--watch --interval --syslog --no-names --format --interface --rate --metrics-file --metrics-listen --exec --test-event --watch-list" \
    lumvex-scan --journal --
completes "" lumvex-scan --history --
completes "--interface" lumvex-scan --dhcp-servers --
completes "" lumvex-scan --dhcp-servers --interface lo --
interface_then="--dhcp-servers --wake --watch --interval --syslog --no-names --format --rate $metrics"
completes "$interface_then --all --suggest $dhcp" lumvex-scan --interface lo --
completes "tsv json" lumvex-scan --watch --format ""
# A TARGET's interface after its '@', which bash splits off as it does '=', or not.
offers_interfaces() { # what-is-completed prefix words...
    local what=$1 prefix=$2 interface
    shift 2
    complete_words "$@"
    [[ " ${COMPREPLY[*]} " == *" ${prefix}lo "* ]] || { echo "FAIL: $what offers no lo: ${COMPREPLY[*]}"; fail=1; }
    for interface in "${COMPREPLY[@]}"; do
        [ -e "/sys/class/net/${interface#"$prefix"}" ] || { echo "FAIL: $what offers '$interface'"; fail=1; }
    done
}
offers_interfaces "--interface" "" lumvex-scan --interface ""
offers_interfaces "a target's @" "" lumvex-scan 10.0.0.0/24 @
offers_interfaces "a target's @l" "" lumvex-scan --watch 10.0.0.0 @ l
offers_interfaces "a target's @ in one word" 10.0.0.0/24@ lumvex-scan 10.1.0.0 10.0.0.0/24@
[ "$fail" = 0 ] && echo "PASS"
exit "$fail"
