#!/usr/bin/env bash
# Installs whatever Debian packages of scripts/packages.txt are missing.
#   install-deps.sh play           what building and running the game needs
#   install-deps.sh play release   and what making the Debian package adds
#   install-deps.sh                everything (the tests too)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
wanted=" $* "
# What an installed package provides counts as there (a nodejs built elsewhere provides npm, and
# conflicts with Debian's).
provided=" $(dpkg-query -W -f='${db:Status-Abbrev}|${Provides}\n' 2>/dev/null |
    awk -F'|' '$1 ~ /^ii/ {print $2}' | tr ',' '\n' | sed 's/(.*)//; s/^ *//; s/ *$//' |
    tr '\n' ' ') "
missing=()
while read -r pkg use _; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    [[ "$wanted" != "  " && "$wanted" != *" $use "* ]] && continue
    [[ "$provided" == *" $pkg "* ]] && continue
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
