#!/usr/bin/env bash
# Installs what is missing, checks formatting, builds, and runs every test: the native build's,
# then the browser leg's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/check-format.sh"
"$root/scripts/build.sh"
(cd "$root/build" && ctest --output-on-failure -j "$(nproc)" --timeout 600)
# The browser leg: the program built for the browser, its unit tests under node and end to end
# in headless Chromium.
bash "$root/scripts/web/test.sh"
