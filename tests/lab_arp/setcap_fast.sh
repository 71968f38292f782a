#!/usr/bin/env bash
# Inside a lab: copies of lumvex-scan and of the probe helper side by side, only the helper
# with cap_net_raw+p, run as an unprivileged user: lumvex-scan holds no capability, takes the
# fast method through the helper and finds exactly the lab's hosts; its --check of a host says
# it is in use (exit 3).
# Usage: setcap_fast.sh LUMVEX_SCAN LUMVEX_PROBE
set -euo pipefail
. "$(dirname "$0")/../processes.sh"
. "$(dirname "$0")/../helper_user.sh"
helper_copies "$1" "$2"
[ -z "$(getcap "$scan_copy")" ] || { echo "lumvex-scan has a capability"; exit 1; }
out=$("${helper_user[@]}" "$scan_copy" --no-names 2>"$work/err") || { cat "$work/err"; exit 1; }
grep -q "fast method" "$work/err" || { echo "expected the fast method:"; cat "$work/err"; exit 1; }
found=$(cut -f1 <<<"$out" | sed "s/^$LAB_PREFIX//" | sort -n | paste -sd,)
want=$(tr , "\n" <<<"$LAB_HOSTS" | sort -n | paste -sd,)
[ "$found" = "$want" ] || { echo "in use: $found, expected $want"; exit 1; }
first=${LAB_HOSTS%%,*}
"${helper_user[@]}" "$scan_copy" --check "$LAB_PREFIX$first" >"$work/check" 2>&1 && rc=0 || rc=$?
[ "$rc" = 3 ] && grep -q "in-use" "$work/check" ||
    { echo "--check $LAB_PREFIX$first: exit $rc: $(cat "$work/check")"; exit 1; }
echo "unprivileged, the helper with cap_net_raw+p: fast method, $found in use, --check too"
