#!/usr/bin/env bash
# Installs what building and running the game needs, builds the program and its pictures alone
# (into build-play/, apart from the test build in build/), and starts the game.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-play"
"$root/scripts/install-deps.sh" play
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTESSARIN_BUILD_TESTS=OFF -DTESSARIN_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target tessarin
exec "$build/app/tessarin" "$@"
