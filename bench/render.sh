#!/usr/bin/env bash
# Times the rendering of a list of 10,000 posts in each output format, and the decoding of the
# same list from JSON, and writes the figures into bench/README.md. Usage: bench/render.sh [build-dir]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}

"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" "$build"
cmake --build "$build" --target render_bench >/dev/null

results=$("$build/bench/render_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2>/dev/null)
# CSV: name,iterations,real_time,cpu_time,time_unit,...; keep the medians.
row() { printf '%s\n' "$results" | awk -F, -v name="\"$1/10000_median\"" '$1 == name { printf "%.1f ms", $3 }'; }
bytes() { printf '%s\n' "$results" | awk -F, -v name="\"$1/10000_median\"" '$1 == name { printf "%.1f MB", $NF / 1e6 }'; }

source "$top/bench/readme_section.sh"
write_readme_section render <<MD
## Rendering a large answer

A list of 10,000 posts (ten members each, nested object and array, a multi-line text) printed
by \`output::Print\` to a stream that only counts the bytes, median of 5 repetitions (Google Benchmark, \`bench/render_bench.cpp\`),
measured $(date -u +%Y-%m-%d) on $(nproc) cores, release build.

| format | time | output |
|---|---|---|
| table | $(row render/table) | $(bytes render/table) |
| json | $(row render/json) | $(bytes render/json) |
| yaml | $(row render/yaml) | $(bytes render/yaml) |
| decoding the same list from JSON | $(row decode) | $(bytes decode) of input |

Decoding takes its tape from pages the kernel hands out afresh on every repetition, as a process
that decodes one answer does; measured 2027-01-01 with the heap's pages reused from one repetition
to the next instead, as the earlier 16-byte nodes had them, it took 3.1 ms, the same as those
nodes (3.0 ms, with table 3.4 ms, json 4.3 ms, yaml 9.6 ms).

Before, measured 2026-12-15 when the decoded answer was a tree of \`std::map\` nodes and each view
built its whole text before writing it: table 12.0 ms, json 50.5 ms, yaml 58.8 ms, decoding
30.9 ms.

Run \`bench/render.sh\` to measure again.
MD
