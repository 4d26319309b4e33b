#!/usr/bin/env bash
# Runs clang-tidy's bug-prone and performance checks (.clang-tidy) over the program's sources, with
# the compile commands of a configured clang build. Any finding fails the run.
# Usage: scripts/tidy.sh [build-dir] (default build-sanitize, the checked build).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-sanitize}
cd "$top"
log=$(mktemp)
commands=$(mktemp -d)
trap 'rm -rf "$log" "$commands"' EXIT
# Each source is checked on its own includes: with the build's precompiled header every check would
# also walk the whole of that header in every file, which takes twice as long.
sed -E 's# -Xclang -include-pch -Xclang [^ "]+##g; s# -Xclang -include -Xclang [^ "]+##g; s# -Winvalid-pch##g' \
  "$build/compile_commands.json" >"$commands/compile_commands.json"
status=0
git ls-files -z 'src/*.cpp' 'tools/embed_manifest/*.cpp' 'tools/man_pages/*.cpp' |
  xargs -0 -n 4 -P 2 clang-tidy -p "$commands" --quiet >"$log" 2>&1 || status=$?
grep -v '^[0-9]* warnings\? generated\.$' "$log" || true
if [[ $status -ne 0 ]]; then
  echo "tidy: findings above (fix them, or see .clang-tidy)"
  exit 1
fi
echo "tidy: no findings"
