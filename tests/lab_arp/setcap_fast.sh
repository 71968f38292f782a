#!/usr/bin/env bash
# Inside a lab: a copy of lumvex-scan with cap_net_raw+p, run as an unprivileged user, takes
# the fast method and finds exactly the lab's hosts.
# Usage: setcap_fast.sh LUMVEX_SCAN
set -euo pipefail
. "$(dirname "$0")/../processes.sh"
chmod 755 "$work"
# Its history is its own: a history it cannot write fails the run.
mkdir -p "$XDG_STATE_HOME" && chown 65534:65534 "$XDG_STATE_HOME"
cp "$1" "$work/lumvex-scan"
setcap cap_net_raw+p "$work/lumvex-scan"
# The bounding set is kept: file capabilities need it.
out=$(setpriv --reuid=65534 --regid=65534 --clear-groups --inh-caps=-all -- \
    "$work/lumvex-scan" --no-names 2>"$work/err") || { cat "$work/err"; exit 1; }
grep -q "fast method" "$work/err" || { echo "expected the fast method:"; cat "$work/err"; exit 1; }
found=$(cut -f1 <<<"$out" | sed "s/^$LAB_PREFIX//" | sort -n | paste -sd,)
want=$(tr , "\n" <<<"$LAB_HOSTS" | sort -n | paste -sd,)
[ "$found" = "$want" ] || { echo "in use: $found, expected $want"; exit 1; }
echo "unprivileged with cap_net_raw+p: fast method, $found in use"
