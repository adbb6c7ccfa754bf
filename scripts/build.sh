#!/usr/bin/env bash
# Configures and builds the project into build/ (extra arguments go to the configure step).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
werror=OFF
if [[ "${CI:-}" == "true" ]]; then
    werror=ON
fi
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTESSARIN_WERROR="$werror" "$@"
cmake --build "$root/build" -j "$(nproc)"
