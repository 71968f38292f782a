# fish completion for lumvex-scan: each mode's options, the formats and the interfaces (for
# --interface and after a TARGET's '@').

# Whether the command line so far holds one of the options named; an option whose value is
# being completed does not count yet.
function __lumvex_scan_given
    set -l words (commandline -opc)[2..-1]
    if set -q words[1]; and contains -- $words[-1] --format --interface --rate --interval --metrics-file --metrics-listen --exec --watch-list --dhcp-leases --dhcp-config --kea-socket --wake --wait
        set -e words[-1]
    end
    for word in $words
        contains -- (string replace -r '=.*' '' -- $word) $argv; and return 0
    end
    return 1
end

# Whether it holds no option yet.
function __lumvex_scan_bare
    not string match -q -- '-*' (commandline -opc)[2..-1]
end

function __lumvex_scan_formats
    if __lumvex_scan_given --watch
        printf '%s\n' tsv json
    else
        printf '%s\n' tsv csv json netbox-csv phpipam-csv
    end
end

# A TARGET's interface, after its '@': ADDRESS@IFACE for each interface.
function __lumvex_scan_target_interfaces
    set -l token (commandline -ct)
    string match -q -- '*@*' $token; or return
    set -l address (string replace -r '@[^@]*$' '' -- $token)
    for iface in (__fish_print_interfaces)
        echo $address@$iface
    end
end

complete -c lumvex-scan -f
# --check and --history take only an address, --help and --version nothing: each only alone.
# --wake takes a MAC or an address, then --interface and --wait.
set -l ended '__lumvex_scan_given -- --check --history --wake --help --version -h -V'
complete -c lumvex-scan -l check -n __lumvex_scan_bare -d 'probe one address as before assigning it'
complete -c lumvex-scan -l history -n __lumvex_scan_bare -d 'what the history of past scans holds'
complete -c lumvex-scan -l wait -x -n '__lumvex_scan_given --wake; and not __lumvex_scan_given --wait' -d 'with --wake: wait up to SECONDS'
complete -c lumvex-scan -s h -l help -n __lumvex_scan_bare -d 'print the help'
complete -c lumvex-scan -s V -l version -n __lumvex_scan_bare -d 'print the version'
# The DHCP sources of --check, a scan and --suggest, each as often as wanted; not of --watch.
set -l sources 'not __lumvex_scan_given --history --help --version -h -V --watch --interval --syslog --metrics-listen --journal --exec --test-event --watch-list --dhcp-servers --wake'
complete -c lumvex-scan -l dhcp-leases -r -F -n $sources -d 'a lease file of dnsmasq, ISC dhcpd or Kea'
complete -c lumvex-scan -l dhcp-config -r -F -n $sources -d 'a configuration of dnsmasq or ISC dhcpd'
complete -c lumvex-scan -l kea-socket -r -F -n $sources -d "the control socket of Kea's DHCPv4 server"
set -l sourced '__lumvex_scan_given --dhcp-leases --dhcp-config --kea-socket'
complete -c lumvex-scan -l interface -x -a '(__fish_print_interfaces)' -n '__lumvex_scan_given --check; and not __lumvex_scan_given --interface' -d 'the link of an IPv6 address'
# --dhcp-servers and --wake take only --interface (and --wake --wait).
set -l linked "not __lumvex_scan_given --all --no-names --format --rate --suggest --watch --interval --syslog --metrics-file --metrics-listen --journal --exec --test-event --watch-list --check --history --help --version -h -V --dhcp-servers --wake --dhcp-leases --dhcp-config --kea-socket"
complete -c lumvex-scan -l dhcp-servers -n $linked -d 'ask the DHCP servers what they offer'
complete -c lumvex-scan -l wake -x -n $linked -d 'wake a sleeping machine, then wait for it'
set -l ended "$ended --dhcp-servers"
# A scan's options; --watch takes them too, but for --all.
complete -c lumvex-scan -l all -n "not $ended; and not __lumvex_scan_given --all --suggest --watch --interval --syslog --metrics-listen --journal --exec --test-event --watch-list" -d 'also list free addresses'
complete -c lumvex-scan -l no-names -n "not $ended; and not __lumvex_scan_given --no-names" -d 'skip the host-name lookups'
complete -c lumvex-scan -l format -x -a '(__lumvex_scan_formats)' -n "not $ended; and not __lumvex_scan_given --format --suggest" -d 'the output format'
complete -c lumvex-scan -l suggest -n "not $ended; and not __lumvex_scan_given --all --format --suggest --watch --interval --syslog --metrics-listen --journal --exec --test-event --watch-list" -d 'after the scan, name N addresses to assign statically'
complete -c lumvex-scan -l interface -x -a '(__fish_print_interfaces)' -n "not __lumvex_scan_given -- --check --history --help --version -h -V --interface" -d 'scan the directly connected subnet of IFACE'
complete -c lumvex-scan -l rate -x -n "not $ended; and not __lumvex_scan_given --rate" -d 'at most N ARP requests in any W seconds (N or N/Ws)'
complete -c lumvex-scan -l metrics-file -r -F -n "not $ended; and not __lumvex_scan_given --metrics-file" -d 'the figures for Prometheus to PATH'
# --watch and its own options.
complete -c lumvex-scan -l watch -n "not $ended; and not $sourced; and not __lumvex_scan_given --suggest --all --watch" -d 'after the scan, listen to ARP and print events'
complete -c lumvex-scan -l interval -x -n "not $ended; and not $sourced; and not __lumvex_scan_given --suggest --all --interval" -d 'with --watch: rescan every SECONDS'
complete -c lumvex-scan -l syslog -n "not $ended; and not $sourced; and not __lumvex_scan_given --suggest --all --syslog" -d 'with --watch: each event to the system log too'
complete -c lumvex-scan -l metrics-listen -x -n "not $ended; and not $sourced; and not __lumvex_scan_given --suggest --all --metrics-listen" -d 'with --watch: serve the figures at ADDRESS:PORT'
complete -c lumvex-scan -l journal -n "not $ended; and not $sourced; and not __lumvex_scan_given --suggest --all --journal" -d 'with --watch: each event to the journal too'
complete -c lumvex-scan -l exec -r -F -n "not $ended; and not $sourced; and not __lumvex_scan_given --suggest --all --exec" -d 'with --watch: run PROGRAM for each event'
complete -c lumvex-scan -l test-event -n "not $ended; and not $sourced; and not __lumvex_scan_given --suggest --all --test-event" -d 'with --watch: one test event through every path, then the end'
complete -c lumvex-scan -l watch-list -r -F -n "not $ended; and not $sourced; and not __lumvex_scan_given --suggest --all --watch-list" -d 'with --watch: devices said online and offline'
# The interfaces of a TARGET of a scan or a watch.
complete -c lumvex-scan -a '(__lumvex_scan_target_interfaces)' -n "not $ended"
