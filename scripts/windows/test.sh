#!/usr/bin/env bash
# The whole Windows leg from a clean clone: packages, libraries (cached), the native picture
# generator and end-to-end test program, the cross build with its unit tests, the zip; then
# the unit tests under Wine in a private Xvfb, and the packed program end to end under Wine.
set -euo pipefail
source "$(dirname "$0")/common.sh"

TESSARIN_WINDOWS_TESTS=ON bash "$root/scripts/windows/build.sh"

stamp "unit tests under Wine"
# Some tests open windows; Wine wants a display for them.
xvfb-run -a -s "-screen 0 1024x768x24" \
    ctest --test-dir "$root/build-windows" -j "$jobs" --output-on-failure --timeout 600

stamp "the packed program end to end under Wine"
ctest --test-dir "$root/build-windows-host" -L windows --output-on-failure --timeout 600
stamp "Windows leg passed"
