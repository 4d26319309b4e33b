#!/usr/bin/env bash
# Times "veltrane sites list" printing large answers in each view next to curl fetching the same
# answer, with the peak memory of each, and writes the figures into bench/README.md.
# Usage: bench/answers.sh [build-dir] [runs]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
runs=${2:-5}

"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" "$build"
cmake --build "$build" --target answers_bench >/dev/null
table=$("$build/bench/answers_bench" "$runs")

source "$top/bench/readme_section.sh"
write_readme_section answers <<MD
## Large answers

Whole-process wall time and peak resident memory of \`veltrane sites list\` printing a list of
posts (ten members each, a nested object and an array, a multi-line text) in each view, output to
/dev/null, next to \`curl\` fetching the same answer to /dev/null; a plain local server sends the
answer whole, and the token is in gnome-keyring's Secret Service on a private bus. Memory is given
per answer byte above the peak of a one-row answer. Measured $(date -u +%Y-%m-%d) on $(nproc)
cores, release build, with \`bench/answers_bench.cpp\`.

$table

Targets: 10,000 rows within 2.0x of curl and 200,000 rows within 3.0x, every view; at most 3
bytes of peak memory per answer byte. Today the decoded answer is a tree of \`std::map\` nodes and
each view builds its whole text in memory before writing it. Run \`bench/answers.sh\` to measure
again.
MD
