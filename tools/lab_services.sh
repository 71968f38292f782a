# Sourced by setup.sh, which disables them, and fresh_root.sh, which checks that it did: the
# system services of avahi, minidlna, radvd and the DHCP servers would speak on this machine's
# own network; the lab starts its own, each in a namespace of its own. avahi's socket comes
# first, which would start it again.
lab_services=(avahi-daemon.socket avahi-daemon minidlna radvd isc-dhcp-server kea-dhcp4-server)
