#!/usr/bin/env bash
# Checks that every C++ source of the tree is laid out as .clang-format says (clang-format 14,
# Debian 12's); `scripts/check-format.sh --fix` rewrites the files that are not.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(find platform numerics analysis tables study graph ui cli tests bench fuzz r/src \
    \( -name '*.h' -o -name '*.cpp' \) -not -path '*/build*' | sort)
if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${files[@]}"
else
    clang-format --dry-run --Werror "${files[@]}"
    echo "format: ${#files[@]} files as .clang-format says"
fi
