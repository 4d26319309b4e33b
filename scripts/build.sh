#!/usr/bin/env bash
# Configures and builds veltrane as the project's scripts do: a release build in which every
# warning is an error (VELTRANE_STRICT). Usage: scripts/build.sh [build-dir] [extra cmake options...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
shift || true
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRANE_STRICT=ON "$@" >/dev/null
cmake --build "$build" -j2
