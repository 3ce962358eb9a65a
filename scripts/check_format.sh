#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it under
# the project's .clang-format, and names each such file.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
    mapfile -t files < <(find . -path ./build -prune -o -path './build-*' -prune -o \
        \( -name '*.cpp' -o -name '*.h' \) -print | sort)
fi

unformatted=()
for f in "${files[@]}"; do
    [ -f "$f" ] || continue  # deleted but not yet committed
    if ! clang-format --style=file "$f" | cmp -s - "$f"; then
        unformatted+=("$f")
    fi
done

if ((${#unformatted[@]})); then
    echo "not formatted (run: clang-format -i FILE):"
    printf '  %s\n' "${unformatted[@]}"
    exit 1
fi
echo "format: ${#files[@]} files follow .clang-format"
