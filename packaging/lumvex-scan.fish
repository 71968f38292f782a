# fish completion for lumvex-scan: each mode's options, the formats and the interfaces.

# Whether the command line so far holds one of the options named; an option whose value is
# being completed does not count yet.
function __lumvex_scan_given
    set -l words (commandline -opc)[2..-1]
    if set -q words[1]; and contains -- $words[-1] --format --interface --rate --interval --metrics-file --metrics-listen --dhcp-leases --dhcp-config --kea-socket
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
        printf '%s\n' tsv csv json
    end
end

complete -c lumvex-scan -f
# --check and --history take only an address, --help and --version nothing: each only alone.
set -l ended '__lumvex_scan_given -- --check --history --help --version -h -V'
complete -c lumvex-scan -l check -n __lumvex_scan_bare -d 'probe one address as before assigning it'
complete -c lumvex-scan -l history -n __lumvex_scan_bare -d 'what the history of past scans holds'
complete -c lumvex-scan -s h -l help -n __lumvex_scan_bare -d 'print the help'
complete -c lumvex-scan -s V -l version -n __lumvex_scan_bare -d 'print the version'
# After --check, the DHCP sources, each as often as wanted.
complete -c lumvex-scan -l dhcp-leases -r -F -n '__lumvex_scan_given --check' -d 'a lease file of dnsmasq, ISC dhcpd or Kea'
complete -c lumvex-scan -l dhcp-config -r -F -n '__lumvex_scan_given --check' -d 'a configuration of dnsmasq or ISC dhcpd'
complete -c lumvex-scan -l kea-socket -r -F -n '__lumvex_scan_given --check' -d "the control socket of Kea's DHCPv4 server"
complete -c lumvex-scan -l interface -x -a '(__fish_print_interfaces)' -n '__lumvex_scan_given --check; and not __lumvex_scan_given --interface' -d 'the link of an IPv6 address'
# A scan's options; --watch takes them too, but for --all.
complete -c lumvex-scan -l all -n "not $ended; and not __lumvex_scan_given --all --watch --interval --syslog --metrics-listen" -d 'also list free addresses'
complete -c lumvex-scan -l no-names -n "not $ended; and not __lumvex_scan_given --no-names" -d 'skip the host-name lookups'
complete -c lumvex-scan -l format -x -a '(__lumvex_scan_formats)' -n "not $ended; and not __lumvex_scan_given --format" -d 'the output format'
complete -c lumvex-scan -l interface -x -a '(__fish_print_interfaces)' -n "not $ended; and not __lumvex_scan_given --interface" -d 'scan the directly connected subnet of IFACE'
complete -c lumvex-scan -l rate -x -n "not $ended; and not __lumvex_scan_given --rate" -d 'at most PPS ARP requests in any one second'
complete -c lumvex-scan -l metrics-file -r -F -n "not $ended; and not __lumvex_scan_given --metrics-file" -d 'the figures for Prometheus to PATH'
# --watch and its own options.
complete -c lumvex-scan -l watch -n "not $ended; and not __lumvex_scan_given --all --watch" -d 'after the scan, listen to ARP and print events'
complete -c lumvex-scan -l interval -x -n "not $ended; and not __lumvex_scan_given --all --interval" -d 'with --watch: rescan every SECONDS'
complete -c lumvex-scan -l syslog -n "not $ended; and not __lumvex_scan_given --all --syslog" -d 'with --watch: each event to the system log too'
complete -c lumvex-scan -l metrics-listen -x -n "not $ended; and not __lumvex_scan_given --all --metrics-listen" -d 'with --watch: serve the figures at ADDRESS:PORT'
