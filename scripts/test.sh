#!/usr/bin/env bash
# Runs the whole test suite: installs what is missing, checks layout and layers, then
# - a release build with g++, its benchmarks built (not run), and every test through CTest;
# - the checked build (clang, AddressSanitizer and UndefinedBehaviorSanitizer, the fuzzer's coverage
#   hooks; scripts/build-sanitize.sh): clang-tidy over the sources, every test but packaging
#   (the release build has run it) through CTest, and each fuzz target for 8 seconds.
# Both builds make every warning an error.
# Usage: scripts/test.sh [--quick]. With --quick: the release build and the unit tier only
# (in-process tests on fakes), the loop to run while changing code.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
quick=false
case "${1:-}" in
  "") ;;
  --quick) quick=true ;;
  *) echo "usage: scripts/test.sh [--quick]" >&2; exit 2 ;;
esac

"$top/scripts/install-deps.sh"
# Layout and layers first: such a fault shows in seconds, before any build.
"$top/scripts/lint.sh"

"$top/scripts/build.sh" "$top/build"
if $quick; then
  exec ctest --test-dir "$top/build" -j2 --output-on-failure -L unit
fi
# The benchmarks are only built, so that they keep up with the code they measure.
cmake --build "$top/build" -j2 --target startup_floor render_bench request_bench answers_bench
# The real secret stores now and then fail by a fault of their own (gnome-keyring 42 drops a
# connection, or cannot import a key it just made): their tests get up to three runs.
ctest --test-dir "$top/build" -j2 --output-on-failure -LE peers
ctest --test-dir "$top/build" -j2 --output-on-failure -L peers --repeat until-pass:3

"$top/scripts/build-sanitize.sh"
"$top/scripts/tidy.sh" "$top/build-sanitize"
ctest --test-dir "$top/build-sanitize" -j2 --output-on-failure -LE 'packaging|peers'
ctest --test-dir "$top/build-sanitize" -j2 --output-on-failure -L peers --repeat until-pass:3
"$top/scripts/fuzz.sh"
