#!/usr/bin/env bash
# Configures and builds the program, its tools and its tests in build/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KD7M_BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)"
