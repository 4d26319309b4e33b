#!/usr/bin/env bash
# Runs the whole test suite: installs what is missing, builds, and runs every test through CTest,
# once in a release build and once under AddressSanitizer and UndefinedBehaviorSanitizer; then
# runs the fuzz targets for about a minute.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

"$top/scripts/install-deps.sh"

"$top/scripts/build.sh" "$top/build"
ctest --test-dir "$top/build" -j2 --output-on-failure

"$top/scripts/build.sh" "$top/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DVELTRANE_SANITIZE=ON
ctest --test-dir "$top/build-sanitize" -j2 --output-on-failure

"$top/scripts/fuzz.sh"
