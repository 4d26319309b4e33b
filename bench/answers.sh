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
about 100 KB nested 10,000 levels deep, whose JSON view is about 100 MB and YAML view 200 MB. Last,
the peak memory of three commands that read 32 MiB of JSON whole (a sign-in answer, an OpenAPI
document with the 32 MiB beside its paths, a \`--json-file\` payload), each holding about 11
million empty objects, the shape that costs a value model the most per byte; per input byte above
the same command's peak with a few bytes of the same shape, and the same for 32 MiB of each of
seven shapes that cost a value model much per byte, in every command that reads JSON whole:
\`sites list\` in each view, \`auth login\`, \`api endpoints\` (the shape as the document's \`paths\`) and
\`posts create --file\`. Then \`sites list\` of the 10,000-row answer over a loopback link that a
relay of the benchmark's own paces to 50 Mbit/s, from a server that gzips the answer when asked
to, next to \`curl\` without \`--compressed\`, which takes it as it is.
Measured $(date -u +%Y-%m-%d) on $(nproc) cores, release build, with \`bench/answers_bench.cpp\`.

$table

Targets: 10,000 rows within 2.0x of curl and 200,000 rows within 3.0x, every view; at most 3
bytes of peak memory per answer byte, and per byte of any JSON read whole; at most 5 for each of
the seven shapes, in every command; the deep answer under 64 MiB in every view; over the paced
link, at most 0.35x of curl's time. Over the paced link, measured 2027-01-05 against the program
before it inflated gzip itself (libcurl did): 38 ms against 36 ms, 0.07x of curl both.

The answer is read into one buffer (sized by Content-Length when the service gives it, on huge
pages when it is large; a gzip answer, which the program inflates with zlib as it arrives, by what
its bytes so far inflate to) and decoded in place by the program's own decoder into a tape of 32-bit
words in document order: one word for null, a boolean, a small integer, a double whose low 36 bits
are zero (-0, 0.5) or an empty container, two for a text (which stays where it is in the answer),
an array or an object, three for any other number; an object of at most 16 members written in
byte order keeps them where they are, any other lists its keys, sorted once in place. A key with
an escape and a text with a byte that is not UTF-8 are decoded apart, each taking what it decodes
to. The tape grows by remapping its pages, never by copying them. The views write through a 64 KiB
buffer. On this virtual machine the first touch of a fresh page of memory costs about 14 µs, so
the memory an answer takes is also much of its time, and the figures vary from run to run by a
tenth or more. A payload that is only checked (\`--json\`, \`--json-file\`) is decoded into nothing,
and of the OpenAPI document only the member \`paths\` is.

The seven shapes, measured 2027-01-05 on 2 cores with the same benchmark on the program before:
then each key with an escape kept a 40-byte copy of itself to put back, an object's keys out of
order were sorted through 16-byte views of them, a negative zero or a half took three words, and
an object of one member three words and a list of its own.

| 32 MiB of | table | json | yaml | \`auth login\` | \`api endpoints\` | \`posts create --file\` |
|---|---|---|---|---|---|---|
| \`{"\n":0,...}\` | 13.1 | 13.1 | 13.1 | 13.1 | 13.1 | 13.1 |
| \`{"\xff":0,...}\` | 8.0 | 8.0 | 8.0 | 8.0 | 8.0 | 8.0 |
| \`{"a":0,"a":0,...}\` | 7.4 | 7.4 | 7.4 | 7.4 | 7.4 | 7.4 |
| \`[{"":0},...]\` | 5.1 | 5.1 | 5.1 | 5.1 | 5.1 | 5.1 |
| \`[-0,...]\` | 5.0 | 5.0 | 5.0 | 5.0 | 5.0 | 5.0 |
| \`[0.5,...]\` | 4.0 | 4.0 | 4.0 | 4.0 | 4.0 | 4.0 |
| distinct keys, shuffled | 4.3 | 4.3 | 6.2 | 4.3 | 4.3 | 4.7 |

The YAML view of distinct keys in shuffled order stays above 5: it copies an object's members,
32 bytes each, to lay them out in natural order.

The decoder is the program's own. Decoding the 200,000-row answer once per process, as the
program does, measured on 2026-12-16 (median of 7): ours 72 ms; RapidJSON 1.1.0 in place 436 ms;
simdjson 3.0.1 DOM 527 ms, or 25 ms with a parser whose memory an earlier parse in the same
process had already touched, which a program that decodes one answer never has. Both libraries
touch more fresh memory than ours, and each would need work around it to keep what counts as JSON
and what a decoded answer holds (a nesting limit of 10,000, the last of duplicate keys).

Before the tape, measured 2027-01-01 with the same benchmark on 2 cores, each value took a node of
16 bytes, and payloads, the sign-in answer and the OpenAPI document were read into nlohmann::json
trees:

| answer | view | median of 5 | vs curl | peak memory | bytes per answer byte above a small answer's |
|---|---|---|---|---|---|
| 10000 rows, 3.1 MB | table | 29 ms | 2.0x | 21.2 MiB | 2.5 |
| 10000 rows, 3.1 MB | json | 35 ms | 2.4x | 21.5 MiB | 2.6 |
| 10000 rows, 3.1 MB | yaml | 45 ms | 3.1x | 21.3 MiB | 2.6 |
| 10000 rows, 3.1 MB | curl alone | 15 ms | 1.0x | 10.7 MiB | 0.0 |
| 200000 rows, 63.8 MB | table | 287 ms | 6.8x | 169.4 MiB | 2.6 |
| 200000 rows, 63.8 MB | json | 338 ms | 8.0x | 170.4 MiB | 2.6 |
| 200000 rows, 63.8 MB | yaml | 547 ms | 12.9x | 170.2 MiB | 2.6 |
| 200000 rows, 63.8 MB | curl alone | 42 ms | 1.0x | 10.9 MiB | 0.0 |

| JSON read whole, 32 MiB | peak memory | bytes per input byte above a small input's |
|---|---|---|
| \`auth login\` | 1123.5 MiB | 34.7 |
| \`api endpoints\` | 1122.0 MiB | 34.7 |
| \`api request --json-file\` | 1155.0 MiB | 35.7 |

The same 32 MiB of empty objects as an answer to \`sites list\` peaked at 301 MiB with 16-byte
nodes and peaks at 91 MiB with the tape.

Before that, measured 2026-12-16 with the same benchmark: the decoded answer was a tree of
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
