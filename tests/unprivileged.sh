# Sourced by lab scripts: "${unprivileged[@]}" CMD runs CMD as user nobody without any
# capability, with a history of its own (the lab's history belongs to root, and a history that
# cannot be written fails the run).
nobody_state=${XDG_STATE_HOME:-/tmp}/nobody
mkdir -p "$nobody_state" && chown 65534:65534 "$nobody_state"
unprivileged=(setpriv --reuid=65534 --regid=65534 --clear-groups --inh-caps=-all
  --bounding-set=-all -- env XDG_STATE_HOME="$nobody_state")
