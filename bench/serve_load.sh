#!/usr/bin/env bash
# Load on vorn-serve with wrk, on this machine's loopback only: small cones
# (1 arcmin), default cones (7.5 arcmin, VERB=2), a burst of 10,000
# connections, then a check that the server still answers. Every run stops
# by itself.
#   bench/serve_load.sh <build-dir> <catalogue-dir> [seconds per run, default 15]
set -euo pipefail
build=${1:?usage: bench/serve_load.sh <build-dir> <catalogue-dir> [seconds]}
catalogue=${2:?usage: bench/serve_load.sh <build-dir> <catalogue-dir> [seconds]}
seconds=${3:-15}
here=$(cd "$(dirname "$0")" && pwd)
command -v wrk >/dev/null || { echo "wrk is not installed (Debian: wrk)" >&2; exit 1; }
[ -f "$catalogue/z001.bin" ] || "$build/bin/vorn-mkcat" -q "$catalogue"

log=$(mktemp)
"$build/bin/vorn-serve" --root "$catalogue" --port 0 --workers "${WORKERS:-4}" 2>"$log" &
server=$!
trap 'kill $server 2>/dev/null; rm -f "$log"' EXIT
for _ in $(seq 50); do grep -q "listening on" "$log" && break; sleep 0.1; done
base=$(grep -o 'http://127.0.0.1:[0-9]*' "$log" | head -1)

rss() { awk '/VmHWM/ {print $2 " kB peak resident"}' "/proc/$server/status"; }

echo "== small cones: SR 1 arcmin, VERB 2, 16 connections"
wrk -t2 -c16 -d"${seconds}s" --latency -s "$here/serve_cones.lua" "$base" -- 0.0166667 2
rss
echo "== default cones: SR 7.5 arcmin, VERB 2, 16 connections"
wrk -t2 -c16 -d"${seconds}s" --latency -s "$here/serve_cones.lua" "$base" -- 0.125 2
rss
echo "== burst: 10,000 connections for 5 s"
ulimit -n 20000 2>/dev/null || true
wrk -t2 -c10000 -d5s --timeout 10s "$base/health" || true
echo "== afterwards: a cone search, once the burst's connections are gone"
sleep 1
curl -sS --max-time 5 "$base/health"
curl -sS --max-time 5 "$base/scs?RA=187.5&DEC=-59.7&SR=0.02&VERB=1" | grep -c "<TR>"
rss
kill -TERM $server
wait $server
echo "server exit status $?"
