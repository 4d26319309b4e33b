#!/usr/bin/env bash
# Configures and builds build-sanitize, the checked build: clang with AddressSanitizer and
# UndefinedBehaviorSanitizer, every warning an error, and libFuzzer's coverage hooks in every
# source, so that the same objects serve the tests and the fuzz targets of fuzz/. Its tests talk
# to the release build's dev service (a test peer, built and tested there), which a build of
# everything makes first when it is missing.
# Usage: scripts/build-sanitize.sh [ninja targets...] (default: everything).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build-sanitize
devserver=$top/build/tools/devserver/veltrane-devserver
# A directory configured for another compiler (an older layout of this build used g++) starts afresh.
if [[ -f $build/CMakeCache.txt ]] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang++$' "$build/CMakeCache.txt"; then
  rm -rf "$build"
fi
if [[ $# -eq 0 && ! -x $devserver ]]; then
  "$top/scripts/build.sh" "$top/build"
fi
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DVELTRANE_SANITIZE=ON -DVELTRANE_FUZZ=ON -DVELTRANE_STRICT=ON \
  -DVELTRANE_DEVSERVER_PROGRAM="$devserver" >/dev/null
cmake --build "$build" -j2 ${1+--target "$@"}
