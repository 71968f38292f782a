#!/bin/bash
# --check against a real DHCP server in the lab: SERVER (dnsmasq, isc for ISC dhcpd, or kea)
# runs in host 1 with a pool of 100 to 150 and a reservation of 60 for a MAC that is not in the
# lab; ISC's dhclient in hosts 7 and 23 takes a lease from it and is killed without releasing
# it, and host 7 then goes away. The server's own lease file (and Kea's control socket) and its
# configuration then make --check say 4 with the reservation, each lease and the pool, and 0
# outside them; a scan's tsv gives each its DHCP state and the lease its end, and --suggest names
# none of them; cut and damaged copies of the server's file are one warning and no knowledge.
# Every server and client runs in a lab host with its files in this test's folder.
# Usage: dhcp_servers.sh LUMVEX_SCAN dnsmasq|isc|kea
set -u
scan=$1 server=$2
. "$(dirname "$0")/../processes.sh"
fail=0
server_ns=${LAB_NS_PREFIX}h1
reserved_mac=02:6c:76:00:00:3c reserved_ip=${LAB_PREFIX}60
outside_ip=${LAB_PREFIX}80
pool="${LAB_PREFIX}100–${LAB_PREFIX}150"

wait_for() { # what seconds command...: polls every 50 ms, fails the test after the bound
    local what=$1 limit=$2 i
    shift 2
    for ((i = 0; i < limit * 20; i++)); do
        "$@" && return 0
        sleep 0.05
    done
    echo "FAIL: $what within $limit s"
    tail -n 20 "$work"/*.log 2>/dev/null
    exit 1
}

serves() { [[ -n $(ip netns exec "$server_ns" ss -Hlun "sport = :67" 2>/dev/null) ]]; }

start_dnsmasq() {
    mkdir -p "$work/dnsmasq.d"
    cat >"$work/dnsmasq.conf" <<EOF
port=0
interface=eth0
bind-interfaces
dhcp-authoritative
dhcp-leasefile=$work/dnsmasq.leases
pid-file=$work/dnsmasq.pid
dhcp-range=${LAB_PREFIX}100,${LAB_PREFIX}150,255.255.255.0,12h
conf-dir=$work/dnsmasq.d,*.conf
EOF
    echo "dhcp-host=$reserved_mac,$reserved_ip,printer" >"$work/dnsmasq.d/hosts.conf"
    ip netns exec "$server_ns" /usr/sbin/dnsmasq --conf-file="$work/dnsmasq.conf" \
        --keep-in-foreground --user=root --group=root </dev/null >>"$work/server.log" 2>&1 &
    pids+=($!)
    leases=$work/dnsmasq.leases config=$work/dnsmasq.conf
    sources=(--dhcp-leases "$leases" --dhcp-config "$config")
}

start_isc() {
    cat >"$work/dhcpd.conf" <<EOF
authoritative;
default-lease-time 600;
max-lease-time 7200;
subnet ${LAB_PREFIX}0 netmask 255.255.255.0 {
  range ${LAB_PREFIX}100 ${LAB_PREFIX}150;
}
host printer {
  hardware ethernet $reserved_mac;
  fixed-address $reserved_ip;
}
EOF
    touch "$work/dhcpd.leases"
    ip netns exec "$server_ns" /usr/sbin/dhcpd -4 -d -cf "$work/dhcpd.conf" \
        -lf "$work/dhcpd.leases" -pf "$work/dhcpd.pid" eth0 </dev/null >>"$work/server.log" 2>&1 &
    pids+=($!)
    leases=$work/dhcpd.leases config=$work/dhcpd.conf
    sources=(--dhcp-leases "$leases" --dhcp-config "$config")
}

start_kea() {
    local hook
    hook=$(ls /usr/lib/*/kea/hooks/libdhcp_lease_cmds.so | head -1)
    cat >"$work/kea-dhcp4.conf" <<EOF
{ "Dhcp4": {
  "interfaces-config": { "interfaces": [ "eth0" ] },
  "control-socket": { "socket-type": "unix", "socket-name": "$work/kea4-ctrl-socket" },
  "lease-database": { "type": "memfile", "persist": true, "name": "$work/kea-leases4.csv",
                      "lfc-interval": 0 },
  "hooks-libraries": [ { "library": "$hook" } ],
  "valid-lifetime": 600,
  "subnet4": [ { "id": 1, "subnet": "${LAB_PREFIX}0/24",
                 "pools": [ { "pool": "${LAB_PREFIX}100 - ${LAB_PREFIX}150" } ],
                 "reservations": [ { "hw-address": "$reserved_mac", "ip-address": "$reserved_ip",
                                     "hostname": "printer" } ] } ],
  "loggers": [ { "name": "kea-dhcp4", "severity": "INFO",
                 "output_options": [ { "output": "$work/kea.log" } ] } ]
} }
EOF
    ip netns exec "$server_ns" env KEA_PIDFILE_DIR="$work" KEA_LOCKFILE_DIR="$work" \
        /usr/sbin/kea-dhcp4 -c "$work/kea-dhcp4.conf" </dev/null >>"$work/server.log" 2>&1 &
    pids+=($!)
    leases=$work/kea-leases4.csv config=$work/kea4-ctrl-socket
    sources=(--dhcp-leases "$leases" --kea-socket "$config")
    wait_for "Kea's control socket" 20 test -S "$config"
}

# dhclient in host N asks for a lease under the host name lab-hN, applies nothing (its script
# does nothing, so the host keeps only its own address) and stays to renew it.
declare -A client_pid
take_lease() { # host-number
    local n=$1
    echo "send host-name \"lab-h$n\";" >"$work/dhclient-$n.conf"
    ip netns exec "${LAB_NS_PREFIX}h$n" /usr/sbin/dhclient -4 -d -1 -sf /bin/true \
        -cf "$work/dhclient-$n.conf" -lf "$work/dhclient-$n.leases" -pf "$work/dhclient-$n.pid" \
        eth0 </dev/null >>"$work/dhclient-$n.log" 2>&1 &
    client_pid[$n]=$!
    pids+=($!)
}
bound() { grep -q 'fixed-address' "$work/dhclient-$1.leases" 2>/dev/null; }
leased_address() { grep -o 'fixed-address [0-9.]*' "$work/dhclient-$1.leases" | tail -1 | cut -d' ' -f2; }
recorded() { grep -qF "$1" "$leases" 2>/dev/null; }

# --check ADDRESS with the sources given: its status, the address's free line and the reason
# line after it.
check() { # expected-status expected-reason-prefix address sources...
    local want=$1 reason=$2 address=$3 out status
    shift 3
    out=$("$scan" --check "$@" "$address" 2>"$work/err")
    status=$?
    if [ "$status" != "$want" ] || [[ $(sed -n 2p <<<"$out") != "$reason"* ]] ||
        ! grep -q "^$address	free	" <<<"$out"; then
        echo "FAIL: --check $* $address: exit $status, '$out' (stderr: $(cat "$work/err")); expected $want, '$reason'"
        fail=1
    fi
    reason_line=$(sed -n 2p <<<"$out")
}
# A lease's reason, whose TIME is an ISO 8601 time after now: the lease has not expired.
check_lease() { # address mac name sources...
    local address=$1 mac=$2 name=$3 until
    shift 3
    local who=$mac
    [ -n "$name" ] && who="$mac ($name)"
    check 4 "leased to $who until " "$address" "$@"
    until=${reason_line##* until }
    [[ $until =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z$ && $until > $(date -u +%FT%TZ) ]] ||
        { echo "FAIL: $address: the lease ends at '$until'"; fail=1; }
}

"start_$server"
wait_for "the $server server" 20 serves
for n in 7 23; do take_lease "$n"; done
for n in 7 23; do wait_for "host $n's lease" 30 bound "$n"; done
lease7=$(leased_address 7) lease23=$(leased_address 23)
for address in "$lease7" "$lease23"; do wait_for "the server's record of $address" 10 recorded "$address"; done
# The holders go without a word to the server: no release; host 7 leaves the lab.
signal_children TERM "${client_pid[7]}" "${client_pid[23]}"
$LAB_SWITCH

# Each server records the host name the client sent.
name7=lab-h7 name23=lab-h23
check_lease "$lease7" 02:6c:76:00:00:07 "$name7" "${sources[@]}"
check_lease "$lease23" 02:6c:76:00:00:17 "$name23" "${sources[@]}"
pool_ip=
for ((h = 100; h <= 150; h++)); do
    [ "${LAB_PREFIX}$h" != "$lease7" ] && [ "${LAB_PREFIX}$h" != "$lease23" ] && { pool_ip=${LAB_PREFIX}$h; break; }
done
check 4 "inside the DHCP pool $pool of $config" "$pool_ip" "${sources[@]}"
check 4 "reserved for $reserved_mac (printer) in $config" "$reserved_ip" "${sources[@]}"
check 0 "" "$outside_ip" "${sources[@]}"
# What the server knows through its file alone; for Kea, through its socket alone.
check_lease "$lease7" 02:6c:76:00:00:07 "$name7" --dhcp-leases "$leases"
if [ "$server" = kea ]; then
    check_lease "$lease23" 02:6c:76:00:00:17 "$name23" --kea-socket "$config"
fi

# A scan: the DHCP column of a lease whose holder keeps its own address, of the reservation and
# of the pool, and the lease's end; --suggest: every address it names is free, outside the pool,
# not the reservation.
"$scan" --no-names --all --format tsv "${sources[@]}" >"$work/scan.tsv" 2>"$work/err"
column() { awk -F'\t' -v a="$1" -v f="$2" '$1 == a {print $f}' "$work/scan.tsv"; }
for expected in "$lease23 free leased" "$reserved_ip free reserved" "$pool_ip free pool" "$outside_ip free "; do
    read -r address state dhcp <<<"$expected"
    [ "$(column "$address" 2)" = "$state" ] && [ "$(column "$address" 9)" = "$dhcp" ] ||
        { echo "FAIL: scan: $address: '$(grep -P "^$address\t" "$work/scan.tsv")', expected $state $dhcp"; fail=1; }
done
[[ $(column "$lease23" 10) > $(date -u +%FT%TZ) ]] || { echo "FAIL: scan: the lease of $lease23 ends at '$(column "$lease23" 10)'"; fail=1; }
"$scan" --suggest 254 "${sources[@]}" >"$work/suggest" 2>"$work/err"
status=$?
in_use=$(awk -F'\t' '$2 == "in-use" {print $1}' "$work/scan.tsv")
if [ "$status" != 0 ] || ! grep -qP "^$outside_ip\tfree, .*in no DHCP pool, lease or reservation$" "$work/suggest"; then
    echo "FAIL: --suggest: exit $status, $(head -3 "$work/suggest") (stderr: $(cat "$work/err"))"; fail=1
fi
while IFS=$'\t' read -r address reason; do
    host=${address##*.}
    if ((host >= 100 && host <= 150)) || [ "$address" = "$reserved_ip" ] || grep -qxF "$address" <<<"$in_use"; then
        echo "FAIL: --suggest named $address ($reason)"; fail=1
    fi
done <"$work/suggest"

# A copy cut inside the last lease's address, and one whose addresses are made impossible:
# one warning naming the copy, nothing known from it. Alone it leaves a free address at exit 1;
# with the configuration the pool still answers for the lease that is no longer known.
last=$(grep -bo -F "$lease23" "$leases" | tail -1 | cut -d: -f1)
head -c $((last + 4)) "$leases" >"$work/cut-copy"
sed "s/${LAB_PREFIX//./\\.}1\([0-9][0-9]\)/${LAB_PREFIX}9\1/g" "$leases" >"$work/damaged-copy"
for copy in cut-copy damaged-copy; do
    check 1 "" "$outside_ip" --dhcp-leases "$work/$copy"
    [ "$(grep -c . "$work/err")" = 1 ] && grep -q "^lumvex-scan: no DHCP leases known: $work/$copy: " "$work/err" ||
        { echo "FAIL: $copy: the warning: $(cat "$work/err")"; fail=1; }
    if [ "$server" = kea ]; then
        check_lease "$lease23" 02:6c:76:00:00:17 "$name23" --dhcp-leases "$work/$copy" --kea-socket "$config"
    else
        check 4 "inside the DHCP pool $pool of $config" "$lease23" \
            --dhcp-leases "$work/$copy" --dhcp-config "$config"
    fi
done
[ "$fail" = 0 ] && echo PASS
exit "$fail"
