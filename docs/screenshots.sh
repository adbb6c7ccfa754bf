#!/usr/bin/env bash
# Renews docs/menu.png and docs/game.png from a real run: the installation test installs the
# build into a temporary prefix, plays the installed game under a private Xvfb and saves both
# windows. Needs a configured and built tree (default: build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" -j2 --target tessarin_install_tests
TESSARIN_SCREENSHOT_DIR="$root/docs" "$build/tests/install/tessarin_install_tests" \
    --gtest_filter='Installed.ProgramStartsFromAnyFolder*'
echo "Wrote $root/docs/menu.png and $root/docs/game.png"
