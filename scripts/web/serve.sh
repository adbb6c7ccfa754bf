#!/usr/bin/env bash
# Serves the built browser program (build-web/app: the page, the program's .js and .wasm, its
# data) on 127.0.0.1 and prints the address to open. The port is the first argument (default
# 8000). Build it first: bash scripts/web/build.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
site=$root/build-web/app
port=${1:-8000}
if [[ ! -f "$site/index.html" || ! -f "$site/tessarin.wasm" ]]; then
    echo "serve: no built program in $site (bash scripts/web/build.sh)" >&2
    exit 1
fi
echo "Open http://127.0.0.1:$port/ (Ctrl+C ends the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
