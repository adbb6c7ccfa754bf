#!/usr/bin/env bash
# Runs a Windows test program under Wine against the Linux tessarin-server on 127.0.0.1: starts
# the server on a free port, gives the program that port (TESSARIN_SERVER_PORT), then stops the
# server with SIGTERM; fails when the program failed or the server did not end cleanly, with
# the server's log.
#   wine_server_test.sh <tessarin-server> <wine-run.sh> <program.exe> [arguments]
set -euo pipefail
server=$1
wine_run=$2
shift 2
out=$(mktemp)
log=$(mktemp)
"$server" --listen 127.0.0.1:0 >"$out" 2>"$log" &
pid=$!
cleanup() {
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -f "$out" "$log"
}
trap cleanup EXIT

port=
for _ in $(seq 200); do
    if line=$(grep -m1 '^listening on 127\.0\.0\.1:' "$out"); then
        port=${line##*:}
        break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if [[ -z "$port" ]]; then
    echo "wine_server_test: the server did not say where it listens; its output and log:"
    cat "$out" "$log"
    exit 1
fi

status=0
TESSARIN_SERVER_PORT=$port bash "$wine_run" "$@" || status=$?

kill -TERM "$pid"
server_status=0
wait "$pid" || server_status=$?
if ((server_status != 0 || status != 0)); then
    echo "wine_server_test: the program ended with status $status, the server with $server_status; the server's log:"
    cat "$log"
    ((status != 0)) || status=1
fi
exit "$status"
