#!/usr/bin/env bash
# What the browser tests take from npm: axe-core, the accessibility audit the page must pass, at
# a pinned version, kept in the cache beside the libraries (one folder per version). Prints the
# path of its script, axe.min.js.
set -euo pipefail
source "$(dirname "$0")/common.sh"

axe_version=4.14.1
axe_dir=$cache/npm/axe-core-$axe_version
axe_script=$axe_dir/node_modules/axe-core/axe.min.js
if [[ ! -f "$axe_script" ]]; then
    if ! command -v npm >/dev/null; then
        echo "test-deps: npm is missing (Debian package npm)" >&2
        exit 1
    fi
    mkdir -p "$axe_dir"
    # npm trusts the authorities this machine trusts, as the other clients here do (node's own
    # list alone otherwise). A registry out of reach leaves the audit out, said here and by the
    # audit's test, which is then skipped; every other test runs.
    if ! NODE_EXTRA_CA_CERTS=${NODE_EXTRA_CA_CERTS:-/etc/ssl/certs/ca-certificates.crt} \
        npm install --prefix "$axe_dir" --no-audit --no-fund --ignore-scripts --no-save \
        "axe-core@$axe_version" >&2; then
        echo "test-deps: axe-core $axe_version could not be installed from npm; the page's" \
             "accessibility audit will be skipped" >&2
        exit 0
    fi
fi
[[ -f "$axe_script" ]] || { echo "test-deps: no $axe_script after npm install" >&2; exit 1; }
echo "$axe_script"
