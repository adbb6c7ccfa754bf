#!/usr/bin/env bash
# The whole browser leg from a clean clone: packages, libraries (cached), the native picture
# generator and the native program, the emscripten build with its unit tests; then the unit tests
# under node, and the program end to end in headless Chromium (tests/web/e2e/).
set -euo pipefail
source "$(dirname "$0")/common.sh"

TESSARIN_WEB_TESTS=ON bash "$root/scripts/web/build.sh"

stamp "unit tests under node"
ctest --test-dir "$root/build-web" -j "$jobs" --output-on-failure --timeout 600 -LE web-e2e
stamp "end to end in headless Chromium"
ctest --test-dir "$root/build-web" --output-on-failure --timeout 600 -L web-e2e
stamp "browser leg passed"
