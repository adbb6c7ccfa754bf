#!/usr/bin/env bash
# Runs a test program against a tessarin-server started here on 127.0.0.1, on a port the system
# picks, and stops the server after it:
#   with_server.sh SERVER PROGRAM [ARGS...]
# runs PROGRAM ARGS... --server=127.0.0.1:PORT --refused=127.0.0.1:OTHER, where nothing listens
# on OTHER, and ends with its status; 77 (skipped) when no server program is given.
set -u
server=$1
shift
if [[ -z "$server" || ! -x "$server" ]]; then
    echo "no native tessarin-server given (TESSARIN_HOST_SERVER): skipped"
    exit 77
fi
scratch=$(mktemp -d)
"$server" --listen 127.0.0.1:0 >"$scratch/out" 2>"$scratch/err" &
pid=$!
stop() {
    kill -TERM "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    rm -rf "$scratch"
}
trap stop EXIT
port=
for _ in $(seq 400); do
    port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$scratch/out")
    if [[ -n "$port" ]] || ! kill -0 "$pid" 2>/dev/null; then
        break
    fi
    sleep 0.05
done
if [[ -z "$port" ]]; then
    echo "the server did not say where it listens:"
    cat "$scratch/out" "$scratch/err"
    exit 1
fi
# A port nothing listens on: one the system just gave out and took back.
refused=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$@" --server="127.0.0.1:$port" --refused="127.0.0.1:$refused"
status=$?
if [[ $status -ne 0 ]]; then
    echo "the server's log:"
    cat "$scratch/err"
fi
exit "$status"
