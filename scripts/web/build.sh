#!/usr/bin/env bash
# Builds the browser program from a clean clone and packs the site:
#   build-web/tessarin-<version>-web.zip
# build-web/app holds the page (index.html), the program (tessarin.js, tessarin.wasm) and its
# data (tessarin.data); scripts/web/serve.sh serves it. Installs the packages it needs of
# scripts/packages.txt that are missing, builds the libraries (scripts/web/deps.sh, cached), draws
# the picture set with a native build of the generator (build-web-host/) and builds with
# emscripten (build-web/).
# TESSARIN_SITE_URL=https://host/folder/ (the site's public address) gives the preview picture
# of shared links a whole address. TESSARIN_WEB_TESTS=ON builds the unit tests too, which run
# under node; the native program, whose start menu the browser tests compare with the page's
# (scripts/web/test.sh); the native server the browser's online tests play through, and the
# helper that puts nginx ending TLS in front of it; and the bare SDL loop the browser's figures
# measure beside the game (bench/web/).
set -euo pipefail
source "$(dirname "$0")/common.sh"
prepare_leg web "$tests"

# The generator runs on the build machine. The browser tests compare the page's start menu with
# the native program's.
host_targets=(tessarin_pictures)
host_program=
host_server=
host_tls_front=
# The tests' npm package: the accessibility audit's script (scripts/web/test-deps.sh).
axe_core=
if [[ "$tests" == ON ]]; then
    axe_core=$(bash "$root/scripts/web/test-deps.sh")
    host_targets+=(tessarin tessarin-server tessarin_online_tls_front)
    host_program=$host/app/tessarin
    host_server=$host/server/tessarin-server
    host_tls_front=$host/tests/online/tessarin_online_tls_front
fi
build_host "$host" -DTESSARIN_BUILD_TESTS="$tests" -- "${host_targets[@]}"

# The site's public address, when given, makes the preview picture's address whole.
site_url=()
if [[ -n "${TESSARIN_SITE_URL:-}" ]]; then
    site_url=(-DTESSARIN_SITE_URL="$TESSARIN_SITE_URL")
fi

# Release: debug information would make the program's download five times as large. node runs
# the tests (and lists them at build time); its fetch() would take the program's .wasm path for
# an address.
build_cross "$cross" "$host" web -DCMAKE_BUILD_TYPE=Release -DTESSARIN_WEB_PREFIX="$prefix" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node);--no-experimental-fetch" \
    -DTESSARIN_WEB_LICENSES="$prefix/licenses" -DTESSARIN_HOST_PROGRAM="$host_program" -DTESSARIN_HOST_SERVER="$host_server" \
    -DTESSARIN_HOST_TLS_FRONT="$host_tls_front" -DTESSARIN_AXE_CORE="$axe_core" \
    -DTESSARIN_BUILD_TESTS="$tests" -DTESSARIN_BUILD_BENCHMARKS="$tests" "${site_url[@]}"
