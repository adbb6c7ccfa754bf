#!/usr/bin/env bash
# Fails when a C++ source file is not in the project's clang-format style.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
else
    mapfile -t files < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
existing=()
for f in "${files[@]}"; do
    [[ -f "$f" ]] && existing+=("$f")
done
if ((${#existing[@]} == 0)); then
    exit 0
fi
clang-format --dry-run --Werror "${existing[@]}"
echo "format: ${#existing[@]} files checked"
