#!/usr/bin/env bash
# Installs Lighthouse (the npm package, the version pinned here) into a folder of the build,
# never globally: bench/web/install-lighthouse.sh FOLDER. Does nothing when that version is
# already there. Needs npm and node (Debian's node 20 runs it).
set -euo pipefail
version=12.8.2
folder=${1:?usage: install-lighthouse.sh FOLDER}
installed=$folder/node_modules/lighthouse/package.json
if [[ -f "$installed" ]] && grep -q "\"version\": \"$version\"" "$installed"; then
    exit 0
fi
mkdir -p "$folder"
# A package.json of its own, so that npm installs here and not into a folder above.
[[ -f "$folder/package.json" ]] || echo '{ "private": true }' >"$folder/package.json"
npm install --prefix "$folder" --no-audit --no-fund --save-exact "lighthouse@$version" >&2
