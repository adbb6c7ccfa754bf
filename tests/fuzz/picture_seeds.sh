#!/usr/bin/env bash
# Writes a seed corpus for tessarin_picture_fuzz: one input per generated file, its name, a
# line break, and its contents.
#   tests/fuzz/picture_seeds.sh <generated picture dir> <corpus dir>
set -euo pipefail
from=$1
to=$2
mkdir -p "$to"
for file in "$from"/pictures.txt "$from"/*.bmp; do
    name=$(basename "$file")
    { printf '%s\n' "$name"; cat "$file"; } >"$to/$name"
done
