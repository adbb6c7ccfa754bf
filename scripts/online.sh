#!/usr/bin/env bash
# Installs and builds what is missing, then runs tessarin-server: the rooms of online play and
# the browser site (build-web/app, built by scripts/web/build.sh when it is not there: the
# first time takes a while) on 127.0.0.1:8625. Arguments go to the server: --listen ADDR:PORT
# lets other machines in (for example --listen 0.0.0.0:8625), --site DIR serves another folder
# (and nothing is built for the browser). Ctrl+C (or SIGTERM) closes every room, telling the
# players.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-play"
"$root/scripts/install-deps.sh" play
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTESSARIN_BUILD_TESTS=OFF -DTESSARIN_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target tessarin-server
site="$root/build-web/app"
arguments=()
if [[ " $* " != *" --site "* ]]; then
    if [[ ! -f "$site/index.html" ]]; then
        echo "online: building the browser site (scripts/web/build.sh)" >&2
        bash "$root/scripts/web/build.sh"
    fi
    arguments+=(--site "$site")
fi
exec "$build/server/tessarin-server" "${arguments[@]}" "$@"
