#!/usr/bin/env bash
# Inside a lab with --flaky 11: Debian's Prometheus scrapes lumvex-scan --watch --metrics-listen
# on the scanner's lab address, and its HTTP API tells the counts: 3 in use after the scan (hosts
# 1 and 5 and the scanner), 4 and one new event once host 11 speaks. The server listens only
# where told, and both the served text and --metrics-file pass promtool.
# Usage: watch_prometheus.sh LUMVEX_SCAN
set -u
lumvex=$1
. "$(dirname "$0")/../processes.sh"
. "$(dirname "$0")/cli_checks.sh"
. "$(dirname "$0")/watch_checks.sh"
listen=$LAB_SCANNER_IP:9105
cat >"$work/prometheus.yml" <<EOF2
global: {scrape_interval: 1s, scrape_timeout: 1s}
scrape_configs: [{job_name: lumvex, static_configs: [{targets: ["$listen"]}]}]
EOF2
prometheus --config.file="$work/prometheus.yml" --storage.tsdb.path="$work/tsdb" \
    --web.listen-address=127.0.0.1:9090 >"$work/prometheus.log" 2>&1 &
pids+=($!)

# query EXPR VALUE: within 30 s Prometheus answers EXPR with VALUE.
query() {
    local got
    for _ in $(seq 150); do
        got=$(python3 - "$1" <<'PY'
import json, sys, urllib.parse, urllib.request
url = "http://127.0.0.1:9090/api/v1/query?" + urllib.parse.urlencode({"query": sys.argv[1]})
try:
    result = json.load(urllib.request.urlopen(url, timeout=2))["data"]["result"]
    print(result[0]["value"][1] if result else "none")
except OSError:
    print("no answer")
PY
)
        [ "$got" = "$2" ] && return 0
        sleep 0.2
    done
    echo "Prometheus: $1 is $got, expected $2"; tail -5 "$work/prometheus.log"; fail=1
    return 1
}

$LAB_SWITCH # 11 goes before the scan
watch_start prom --metrics-listen "$listen" --metrics-file "$work/lumvex.prom" || exit 1
query 'lumvex_addresses{state="in_use"}' 3
query 'lumvex_addresses{state="free"}' 251
$LAB_SWITCH
speak "${LAB_NS_PREFIX}h11"
query 'lumvex_addresses{state="in_use"}' 4
query 'lumvex_watch_events_total{event="new"}' 1
python3 -c "import urllib.request; print(urllib.request.urlopen('http://$listen/metrics').read().decode(), end='')" \
    >"$work/served"
for file in served lumvex.prom; do
    promtool check metrics <"$work/$file" >"$work/promtool" 2>&1 || { echo "promtool, $file:"; cat "$work/promtool"; fail=1; }
done
grep -q 'lumvex_addresses{network="'"$LAB_PREFIX"'0/24",state="in_use"} 4$' "$work/lumvex.prom" ||
    { echo "the file is not the state after the event:"; cat "$work/lumvex.prom"; fail=1; }
if python3 -c "import socket; socket.create_connection(('127.0.0.1', 9105), 1)" 2>/dev/null; then
    echo "the metrics are served on 127.0.0.1 too"; fail=1
fi
watch_stop prom
[ "$fail" = 0 ] && echo "Prometheus scraped the watch's counts, before and after host 11 came"
exit "$fail"
