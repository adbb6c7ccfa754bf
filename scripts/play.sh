#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
if [[ -x "$root/build/app/tessarin" ]]; then
    exec "$root/build/app/tessarin"
fi
echo "The game program is not built yet; the rules and their tests are."
