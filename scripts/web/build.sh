#!/usr/bin/env bash
# Builds the browser program from a clean clone: build-web/app holds the page (index.html), the
# program (tessarin.js, tessarin.wasm) and its data (tessarin.data); scripts/web/serve.sh serves
# it. Installs the packages it needs of scripts/packages.txt that are missing, builds the
# libraries (scripts/web/deps.sh, cached), draws the picture set with a native build of the
# generator (build-web-host/) and builds with emscripten (build-web/).
# TESSARIN_WEB_TESTS=ON builds the unit tests too, which run under node (scripts/web/test.sh).
set -euo pipefail
source "$(dirname "$0")/common.sh"
tests=${TESSARIN_WEB_TESTS:-OFF}
host=$root/build-web-host
web=$root/build-web

if [[ "$tests" == ON ]]; then
    install_web_packages tests
else
    install_web_packages
fi
stamp "packages ready"
bash "$root/scripts/web/deps.sh"

# The generator runs on the build machine.
cmake -S "$root" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTESSARIN_BUILD_TESTS=OFF -DTESSARIN_BUILD_BENCHMARKS=OFF >/dev/null
nice -n 10 cmake --build "$host" -j "$jobs" --target tessarin_pictures
stamp "native build ready: tessarin_pictures"

# Release: debug information would make the program's download five times as large. node runs
# the tests (and lists them at build time); its fetch() would take the program's .wasm path for
# an address.
cmake -S "$root" -B "$web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTESSARIN_WEB_PREFIX="$prefix" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node);--no-experimental-fetch" \
    -DTESSARIN_HOST_PICTURES="$host/assets/pictures" -DTESSARIN_WERROR=ON \
    -DTESSARIN_BUILD_TESTS="$tests" -DTESSARIN_BUILD_BENCHMARKS=OFF >/dev/null
nice -n 10 cmake --build "$web" -j "$jobs"
stamp "browser build ready"
