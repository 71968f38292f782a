#!/bin/bash
# The watch's systemd unit as `cmake --install` puts it: in the prefix's lib/systemd/system,
# running the installed lumvex-scan, its manual found; `systemd-analyze verify` finds nothing to
# say about it and `systemd-analyze security` rates its exposure at most 2.0. Both read the
# file offline: no systemd needs to run. No root.
# Usage: service.sh BUILD_DIR PREFIX BINDIR
set -u
build=$1 prefix=$2 bindir=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C
fail=0
problem() { echo "FAIL: $*"; fail=1; }

root=$work/root
DESTDIR=$root cmake --install "$build" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1; }
unit=$root$prefix/lib/systemd/system/lumvex-watch@.service
[ -f "$unit" ] || { echo "FAIL: no unit in $prefix/lib/systemd/system"; exit 1; }
[ -z "$(find "$root" -name '*.wants' -o -path '*/etc/systemd*')" ] ||
    problem "the installation enables the unit"
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
[ "$exec_start" = "$bindir/lumvex-scan --watch --interface %i \$LUMVEX_WATCH_OPTIONS" ] ||
    problem "ExecStart=$exec_start"
[ -x "$root$bindir/lumvex-scan" ] || problem "ExecStart's program is not installed"
for line in DynamicUser=yes NoNewPrivileges=yes AmbientCapabilities=CAP_NET_RAW \
    CapabilityBoundingSet=CAP_NET_RAW ProtectSystem=strict 'EnvironmentFile=-/etc/lumvex/watch-%i.conf'; do
    grep -qxF -- "$line" "$unit" || problem "no $line"
done

# systemd-analyze checks that the program exists: the copy it reads runs the installed one from
# where it was installed to. An instance of the template, as systemctl would start it.
mkdir "$work/units"
sed "s#^ExecStart=$bindir/#ExecStart=$root$bindir/#" "$unit" >"$work/units/lumvex-watch@.service"
instance=$work/units/lumvex-watch@eth0.service
MANPATH=$root$prefix/share/man systemd-analyze verify "$instance" >"$work/verify" 2>&1 ||
    problem "systemd-analyze verify exits $?"
[ ! -s "$work/verify" ] || problem "systemd-analyze verify: $(cat "$work/verify")"

systemd-analyze security --offline=true "$instance" >"$work/security" 2>&1
exposure=$(sed -n 's/.*Overall exposure level for lumvex-watch@eth0.service: \([0-9.]*\).*/\1/p' \
    "$work/security")
[ -n "$exposure" ] || { cat "$work/security"; echo "FAIL: no exposure level"; exit 1; }
awk -v e="$exposure" 'BEGIN { exit !(e <= 2.0) }' ||
    problem "exposure $exposure, above 2.0: $(grep -E '[0-9]\.[0-9] *$' "$work/security" | sed 's/  */ /g')"

[ "$fail" = 0 ] && echo "PASS: the installed unit verifies, exposure $exposure"
exit "$fail"
