#!/usr/bin/env bash
# Inside a lab with --flaky 11: without CAP_NET_RAW --watch says it hears only the kernel's
# neighbour notices, and still reports host 11 appearing once it speaks to this machine.
# Usage: watch_unprivileged.sh LUMVEX_SCAN
set -u
lumvex=$1
. "$(dirname "$0")/../unprivileged.sh"
. "$(dirname "$0")/../processes.sh"
. "$(dirname "$0")/cli_checks.sh"
. "$(dirname "$0")/watch_checks.sh"
run_as=("${unprivileged[@]}")
$LAB_SWITCH # 11 goes before the scan
watch_start quiet --format tsv || exit 1
grep -q "neighbour notices" "$work/quiet.err" || { echo "the source is not said: $(cat "$work/quiet.err")"; fail=1; }
$LAB_SWITCH
speak "${LAB_NS_PREFIX}h11"
awaits quiet "$work/quiet" "	new	${LAB_PREFIX}11	$(lab_mac 11)	"
watch_stop quiet
[ "$fail" = 0 ] && echo "without privilege the neighbour notices told of host 11"
exit "$fail"
