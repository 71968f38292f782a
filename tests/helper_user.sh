# Sourced by lab scripts after processes.sh: helper_copies LUMVEX_SCAN LUMVEX_PROBE puts copies
# of the two side by side in $work, only the probe helper with cap_net_raw+p, and sets
# scan_copy; "${helper_user[@]}" CMD runs CMD as user nobody without any capability of its own
# (the bounding set is kept: the helper's file capability needs it), with a history of its own.
helper_copies() {
    chmod 755 "$work"
    mkdir -p "$XDG_STATE_HOME" && chown 65534:65534 "$XDG_STATE_HOME"
    cp "$1" "$work/lumvex-scan"
    cp "$2" "$work/lumvex-probe"
    setcap cap_net_raw+p "$work/lumvex-probe"
    scan_copy=$work/lumvex-scan
}
helper_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --inh-caps=-all --
  env XDG_STATE_HOME="$XDG_STATE_HOME")
