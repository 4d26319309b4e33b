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
per answer byte above the peak of a one-row answer. Then the peak memory of printing an answer of
about 100 KB nested 10,000 levels deep, whose JSON view is about 100 MB and YAML view 200 MB.
Measured $(date -u +%Y-%m-%d) on $(nproc) cores, release build, with \`bench/answers_bench.cpp\`.

$table

Targets: 10,000 rows within 2.0x of curl and 200,000 rows within 3.0x, every view; at most 3
bytes of peak memory per answer byte; the deep answer under 64 MiB in every view.

The answer is read into one buffer (sized by Content-Length when the service gives it, on huge
pages when it is large) and decoded in place by the program's own decoder into 16-byte nodes in
document order, each object's members sorted once; the views write through a 64 KiB buffer. On
this virtual machine the first touch of a fresh page of memory costs about 14 µs, so the memory
an answer takes is also much of its time, and the figures vary from run to run by a tenth or more.

The decoder is the program's own. Decoding the 200,000-row answer once per process, as the
program does, measured on 2026-12-16 (median of 7): ours 72 ms; RapidJSON 1.1.0 in place 436 ms;
simdjson 3.0.1 DOM 527 ms, or 25 ms with a parser whose memory an earlier parse in the same
process had already touched, which a program that decodes one answer never has. Both libraries
touch more fresh memory than ours, and each would need work around it to keep what counts as JSON
and what a decoded answer holds (a nesting limit of 10,000, the last of duplicate keys).

Before, measured 2026-12-16 with the same benchmark: the decoded answer was a tree of
\`std::map\` nodes, and each view built its whole text in memory before writing it.

| answer | view | median of 5 | vs curl | peak memory | bytes per answer byte above a small answer's |
|---|---|---|---|---|---|
| 10000 rows, 3.1 MB | table | 152 ms | 6.5x | 34.8 MiB | 7.1 |
| 10000 rows, 3.1 MB | json | 187 ms | 8.1x | 43.0 MiB | 9.8 |
| 10000 rows, 3.1 MB | yaml | 211 ms | 9.1x | 38.6 MiB | 8.4 |
| 10000 rows, 3.1 MB | curl alone | 23 ms | 1.0x | 10.7 MiB | 0.1 |
| 200000 rows, 63.8 MB | table | 2454 ms | 50.0x | 440.5 MiB | 7.0 |
| 200000 rows, 63.8 MB | json | 2999 ms | 61.1x | 559.7 MiB | 9.0 |
| 200000 rows, 63.8 MB | yaml | 3800 ms | 77.4x | 559.8 MiB | 9.0 |
| 200000 rows, 63.8 MB | curl alone | 49 ms | 1.0x | 10.7 MiB | 0.0 |

A 78 KB answer nested 9,990 levels deep peaked at 499 MiB in the JSON view and 977 MiB in the
YAML view. Run \`bench/answers.sh\` to measure again.
MD
