#!/usr/bin/env bash
# Builds the Windows program from a clean clone and packs it:
#   build-windows/tessarin-<version>-windows-x64.zip
# Installs the packages it needs of scripts/packages.txt that are missing, builds the libraries
# (scripts/windows/deps.sh, cached), draws the picture set with a native build of the generator
# (build-windows-host/), cross-builds the program (build-windows/) and packs the zip.
# TESSARIN_WINDOWS_TESTS=ON builds the unit tests and the native end-to-end test program too
# (scripts/windows/test.sh does).
set -euo pipefail
source "$(dirname "$0")/common.sh"
tests=${TESSARIN_WINDOWS_TESTS:-OFF}
host=$root/build-windows-host
cross=$root/build-windows

if [[ "$tests" == ON ]]; then
    install_windows_packages tests
else
    install_windows_packages
fi
stamp "packages ready"
bash "$root/scripts/windows/deps.sh"

# The generator (and the native end-to-end test program) run on the build machine.
cmake -S "$root" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTESSARIN_BUILD_TESTS="$tests" -DTESSARIN_BUILD_BENCHMARKS=OFF \
    -DTESSARIN_WINDOWS_BUILD_DIR="$cross" >/dev/null
host_targets=(tessarin_pictures)
if [[ "$tests" == ON ]]; then
    host_targets+=(tessarin_windows_e2e_tests)
fi
cmake --build "$host" -j "$jobs" --target "${host_targets[@]}"
stamp "native build ready: ${host_targets[*]}"

if [[ "$tests" == ON ]]; then
    # The build lists each test program's tests by running it under Wine.
    "$root/scripts/windows/wine-run.sh"
    stamp "Wine profile ready"
fi
cmake -S "$root" -B "$cross" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTESSARIN_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$root/scripts/windows/wine-run.sh" \
    -DTESSARIN_HOST_PICTURES="$host/assets/pictures" \
    -DTESSARIN_WINDOWS_LICENSES="$prefix/licenses" \
    -DTESSARIN_BUILD_TESTS="$tests" -DTESSARIN_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$cross" -j "$jobs"
stamp "Windows build ready"

(cd "$cross" && cpack -G ZIP >/dev/null)
zip=$(ls "$cross"/tessarin-*-windows-x64.zip)
stamp "packed $zip ($(du -k "$zip" | cut -f1) KB)"
