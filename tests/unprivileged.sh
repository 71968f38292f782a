# Sourced by lab scripts: "${unprivileged[@]}" CMD runs CMD as user nobody without any
# capability (see as_nobody.sh), with a history of its own in the lab's folder (the lab's
# history belongs to root, and a history that cannot be written fails the run).
nobody_state=$LAB_STATE/nobody
mkdir -p "$nobody_state" && chown 65534:65534 "$nobody_state"
unprivileged=(env XDG_STATE_HOME="$nobody_state" "$(dirname "${BASH_SOURCE[0]}")/as_nobody.sh")
