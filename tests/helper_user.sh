# Sourced by lab scripts after processes.sh: helper_copies LUMVEX_SCAN LUMVEX_PROBE puts copies
# of the two side by side in $work, only the probe helper with cap_net_raw+p, and sets
# scan_copy; "${helper_user[@]}" CMD runs CMD as user nobody without any capability of its own
# (the bounding set is kept: the helper's file capability needs it), with a history of its own.
# nobody's history lives in the lab's folder, which nobody reaches wherever the checkout is.
helper_state=$LAB_STATE/helper-user
helper_copies() {
    chmod 755 "$work"
    mkdir -p "$helper_state" && chown 65534:65534 "$helper_state"
    cp "$1" "$work/lumvex-scan"
    cp "$2" "$work/lumvex-probe"
    setcap cap_net_raw+p "$work/lumvex-probe"
    scan_copy=$work/lumvex-scan
}
helper_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --inh-caps=-all --
  env XDG_STATE_HOME="$helper_state")
