#!/usr/bin/env bash
# Installs whatever Debian packages of scripts/packages.txt are missing.
#   install-deps.sh play           what building and running the game needs
#   install-deps.sh play release   and what making the Debian package adds
#   install-deps.sh                everything (the tests too)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
wanted=" $* "
missing=()
while read -r pkg use _; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    [[ "$wanted" != "  " && "$wanted" != *" $use "* ]] && continue
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$pkg")
    fi
done <"$here/packages.txt"
if ((${#missing[@]} == 0)); then
    exit 0
fi
echo "Installing: ${missing[*]}"
sudo=()
if ((EUID != 0)); then
    sudo=(sudo)
fi
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
