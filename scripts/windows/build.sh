#!/usr/bin/env bash
# Builds the Windows program from a clean clone and packs it:
#   build-windows/tessarin-<version>-windows-x64.zip
# Installs the packages it needs of scripts/packages.txt that are missing, builds the libraries
# (scripts/windows/deps.sh, cached), draws the picture set with a native build of the generator
# (build-windows-host/), cross-builds the program (build-windows/) and packs the zip.
# TESSARIN_WINDOWS_TESTS=ON builds the unit tests and the native end-to-end test programs too,
# with the Linux program and tessarin-server that the online ones play against, beside the
# browser leg's site (build-web/app) for the page (scripts/windows/test.sh does).
set -euo pipefail
source "$(dirname "$0")/common.sh"
prepare_leg windows "$tests"

# The generator (and the native end-to-end test programs) run on the build machine.
host_targets=(tessarin_pictures)
if [[ "$tests" == ON ]]; then
    host_targets+=(tessarin_windows_e2e_tests tessarin_windows_online_tests
        tessarin_online_tls_front)
fi
build_host "$host" -DTESSARIN_BUILD_TESTS="$tests" -DTESSARIN_WINDOWS_BUILD_DIR="$cross" \
    -DTESSARIN_WEB_SITE_DIR="$root/build-web/app" -- "${host_targets[@]}"

if [[ "$tests" == ON ]]; then
    # The build lists each test program's tests by running it under Wine.
    "$root/scripts/windows/wine-run.sh"
    stamp "Wine profile ready"
fi
build_cross "$cross" "$host" windows-x64 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTESSARIN_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$root/scripts/windows/wine-run.sh" \
    -DTESSARIN_WINDOWS_LICENSES="$prefix/licenses" \
    -DTESSARIN_BUILD_TESTS="$tests" -DTESSARIN_BUILD_BENCHMARKS=OFF
