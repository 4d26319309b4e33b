#!/usr/bin/env bash
# Runs clang-tidy's bug-prone and performance checks (.clang-tidy) over the program's sources, with
# the compile commands of a configured clang build. Any finding fails the run.
# Usage: scripts/tidy.sh [build-dir] (default build-sanitize, the checked build).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-sanitize}
cd "$top"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
git ls-files -z 'src/*.cpp' 'tools/embed_manifest/*.cpp' |
  xargs -0 -n 4 -P 2 clang-tidy -p "$build" --quiet >"$log" 2>&1 || status=$?
grep -v '^[0-9]* warnings\? generated\.$' "$log" || true
if [[ $status -ne 0 ]]; then
  echo "tidy: findings above (fix them, or see .clang-tidy)"
  exit 1
fi
echo "tidy: no findings"
