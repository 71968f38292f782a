#!/bin/bash
# The zsh and fish completions of lumvex-scan, each in a shell of its own started without the
# user's settings: a table of command lines and the words each shell offers for the last one,
# the same table for both (each mode offers only the options it takes).
# Usage: shell_completions.sh ZSH_COMPLETION FISH_COMPLETION
set -u
zsh_file=$(readlink -f "$1") fish_file=$(readlink -f "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

# The words zsh offers at the end of the line: it is typed into an interactive zsh on a
# pseudo-terminal, whose compadd also writes what it adds to a file, and whose Tab completes,
# then writes END there.
zsh_offers() {
    rm -f "$work/hits"
    mkdir -p "$work/zsh"
    cp "$zsh_file" "$work/zsh/_lumvex-scan"
    HOME=$work zsh -f -c '
        zmodload zsh/zpty
        zpty z zsh -f -i
        zpty -w z "PS1=; fpath=($1 \$fpath); autoload -Uz compinit; compinit -u -D"
        zpty -w z "compadd() { local -a hits; builtin compadd -A hits \"\$@\"; print -rl -- \$hits >>$2; builtin compadd \"\$@\" }"
        zpty -w z "zle -C offer complete-word _main_complete; offer-then-end() { zle offer; print -r -- END >>$2 }"
        zpty -w z "zle -N offer-then-end; bindkey \"^I\" offer-then-end"
        zpty -n -w z "$3"$'"'"'\t'"'"'
        for i in {1..200}; do grep -qx END $2 2>/dev/null && break; sleep 0.05; done
        zpty -d z' zsh "$work/zsh" "$work/hits" "$1"
    grep -qx END "$work/hits" 2>/dev/null || { echo "zsh did not finish"; return; }
    grep -vx -e END -e '' "$work/hits" | sort -u | tr '\n' ' ' | sed 's/ $//'
}

fish_offers() {
    HOME=$work fish --no-config -c 'source $argv[1]; complete -C"$argv[2]"' "$fish_file" "$1" |
        cut -f1 | sort -u | tr '\n' ' ' | sed 's/ $//'
}

check() { # expected-words line
    local want line=$2 shell got
    want=$(tr ' ' '\n' <<<"$1" | sort -u | tr '\n' ' ' | sed 's/^ //; s/ $//')
    for shell in zsh fish; do
        got=$("${shell}_offers" "$line")
        [ "$got" = "$want" ] || { echo "FAIL: $shell: '$line' offers '$got', expected '$want'"; fail=1; }
    done
}

dhcp='--dhcp-config --dhcp-leases --kea-socket'
scan="--all --format --interface --no-names --rate --metrics-file $dhcp"
events='--journal --exec --test-event --watch-list'
watch="--interval --syslog --metrics-listen $events"
options='--format --interface --metrics-file --no-names --rate'
check "$scan $watch --check --dhcp-servers --help --history --version --wake --watch --suggest" \
    "lumvex-scan --"
check "$options $watch" "lumvex-scan --watch --"
check "$options $dhcp" "lumvex-scan --all --"
check "--all --format --interface --metrics-file --rate $watch --watch --suggest $dhcp" \
    "lumvex-scan --no-names --"
check "$options --metrics-listen --syslog --watch $events" "lumvex-scan --interval 5 --"
check "$options --interval --syslog --watch $events" "lumvex-scan --metrics-listen 127.0.0.1:9105 --"
check "$options --interval --metrics-listen --syslog --watch --journal --test-event --watch-list" \
    "lumvex-scan --exec /bin/true --"
check "--interface --metrics-file --no-names --rate $dhcp" "lumvex-scan --suggest --"
check "$options --all --suggest $dhcp" "lumvex-scan --dhcp-leases a --"
check "$dhcp --interface" "lumvex-scan --check --"
check "$dhcp --interface" "lumvex-scan --check --dhcp-leases a 10.0.0.1 --"
check "" "lumvex-scan --history --"
check "--interface --wait" "lumvex-scan --wake 10.0.0.5 --"
check "--wait" "lumvex-scan --wake 10.0.0.5 --interface lo --"
check "" "lumvex-scan -V --"
check "--interface" "lumvex-scan --dhcp-servers --"
check "--all --dhcp-servers --format $watch --metrics-file --no-names --rate --wake --watch --suggest $dhcp" \
    "lumvex-scan --interface lo --"
check "csv json netbox-csv phpipam-csv tsv" "lumvex-scan --format "
check "json tsv" "lumvex-scan --watch --format "
got=$(fish_offers "lumvex-scan --interface ") && [[ " $got " == *" lo "* ]] ||
    { echo "FAIL: fish: --interface offers no lo: $got"; fail=1; }
got=$(zsh_offers "lumvex-scan --interface ") && [[ " $got " == *" lo "* ]] ||
    { echo "FAIL: zsh: --interface offers no lo: $got"; fail=1; }
got=$(fish_offers "lumvex-scan 10.0.0.0/24@") && [[ " $got " == *" 10.0.0.0/24@lo "* ]] ||
    { echo "FAIL: fish: a target's @ offers no lo: $got"; fail=1; }
got=$(zsh_offers "lumvex-scan --watch 10.0.0.0/24@") && [[ " $got " == *" lo "* ]] ||
    { echo "FAIL: zsh: a target's @ offers no lo: $got"; fail=1; }
[ "$fail" = 0 ] && echo PASS
exit "$fail"
