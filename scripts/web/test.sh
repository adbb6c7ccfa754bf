#!/usr/bin/env bash
# The whole browser leg from a clean clone: packages, libraries (cached), the native picture
# generator, the emscripten build with its unit tests; then the unit tests under node.
set -euo pipefail
source "$(dirname "$0")/common.sh"

TESSARIN_WEB_TESTS=ON bash "$root/scripts/web/build.sh"

stamp "unit tests under node"
ctest --test-dir "$root/build-web" -j "$jobs" --output-on-failure --timeout 600
stamp "browser leg passed"
