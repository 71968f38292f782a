#!/usr/bin/env bash
# Inside a lab: a copy of the probe helper with cap_net_raw+p, driven by an unprivileged user
# as any user could (probe_helper.py says what it checks), with the system's own Python.
# Usage: probe_helper.sh LUMVEX_PROBE
set -euo pipefail
. "$(dirname "$0")/../processes.sh"
chmod 755 "$work"
cp "$1" "$work/lumvex-probe"
setcap cap_net_raw+p "$work/lumvex-probe"
setpriv --reuid=65534 --regid=65534 --clear-groups --inh-caps=-all -- \
    /usr/bin/python3 "$(dirname "$0")/probe_helper.py" "$work/lumvex-probe"
