#!/usr/bin/env bash
# Runs a Windows test program under Wine against the Linux tessarin-server on 127.0.0.1: starts
# the server on a free port, gives the program that port (TESSARIN_SERVER_PORT), then stops the
# server with SIGTERM; fails when the program failed or the server did not end cleanly, with
# the server's log. With --tls, nginx ends TLS in front of the server too
# (tessarin_online_tls_front): the program gets its port (TESSARIN_TLS_PORT) and, as Windows
# paths, the certificate nginx shows (TESSARIN_TLS_CERTIFICATE) and another
# (TESSARIN_TLS_OTHER_CERTIFICATE).
#   wine_server_test.sh [--tls <tessarin_online_tls_front>] <tessarin-server> <wine-run.sh>
#                       <program.exe> [arguments]
set -euo pipefail
front=
if [[ "${1:-}" == --tls ]]; then
    front=$2
    shift 2
fi
server=$1
wine_run=$2
shift 2
scratch=$(mktemp -d)
out=$scratch/server.out
log=$scratch/server.log
# Behind nginx the server takes the player's address from nginx's header.
proxy=()
[[ -z "$front" ]] || proxy=(--trusted-proxy 127.0.0.1)
"$server" --listen 127.0.0.1:0 "${proxy[@]}" >"$out" 2>"$log" &
pid=$!
front_pid=
cleanup() {
    if [[ -n "$front_pid" ]]; then
        kill -TERM "$front_pid" 2>/dev/null || true
        wait "$front_pid" 2>/dev/null || true
    fi
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# The port a started program says it listens on: the number after the last ':' of its first
# line matching the pattern; empty when it ended or said nothing within 20 s.
port_said() {
    local file=$1 pattern=$2 program=$3 line
    for _ in $(seq 200); do
        if line=$(grep -m1 "$pattern" "$file"); then
            echo "${line##*[:=]}"
            return
        fi
        kill -0 "$program" 2>/dev/null || return 0
        sleep 0.1
    done
}

port=$(port_said "$out" '^listening on 127\.0\.0\.1:' "$pid")
if [[ -z "$port" ]]; then
    echo "wine_server_test: the server did not say where it listens; its output and log:"
    cat "$out" "$log"
    exit 1
fi

if [[ -n "$front" ]]; then
    mkdir "$scratch/tls"
    "$front" "$port" "$scratch/tls" >"$scratch/front.out" 2>"$scratch/front.log" &
    front_pid=$!
    tls_port=$(port_said "$scratch/front.out" '^port=' "$front_pid")
    if [[ -z "$tls_port" ]]; then
        echo "wine_server_test: nginx did not start in front of the server:"
        cat "$scratch/front.log"
        exit 1
    fi
    # Wine's drive Z: is the Unix root.
    windows_path() { printf 'Z:%s' "${1//\//\\}"; }
    export TESSARIN_TLS_PORT=$tls_port
    TESSARIN_TLS_CERTIFICATE=$(windows_path "$scratch/tls/localhost.pem")
    TESSARIN_TLS_OTHER_CERTIFICATE=$(windows_path "$scratch/tls/other.pem")
    export TESSARIN_TLS_CERTIFICATE TESSARIN_TLS_OTHER_CERTIFICATE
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
