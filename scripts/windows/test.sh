#!/usr/bin/env bash
# The whole Windows leg from a clean clone: packages, libraries (cached), the native picture
# generator and end-to-end test program, the cross build with its unit tests, the zip; then
# the unit tests under Wine in a private Xvfb, and the packed program end to end under Wine,
# online against the Linux program and against the browser page (the browser leg's site, built
# here when it is not there, in Debian's Chromium).
set -euo pipefail
source "$(dirname "$0")/common.sh"

TESSARIN_WINDOWS_TESTS=ON bash "$root/scripts/windows/build.sh"

stamp "unit tests under Wine"
# Some tests open windows; Wine wants a display for them. The tests run side by side: without
# -noreset the server resets whenever its last client leaves and drops a test that connected
# meanwhile.
xvfb-run -a -s "-screen 0 1024x768x24 -noreset" \
    ctest --test-dir "$root/build-windows" -j "$jobs" --output-on-failure --timeout 600

if [[ ! -f "$root/build-web/app/index.html" ]]; then
    stamp "building the browser site the Windows program plays against"
    bash "$root/scripts/web/build.sh"
fi
install_leg_packages web tests

stamp "the packed program end to end under Wine"
ctest --test-dir "$root/build-windows-host" -L windows --output-on-failure --timeout 600
stamp "Windows leg passed"
