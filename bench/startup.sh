#!/usr/bin/env bash
# Measures whole-process start-up of "veltrane version", "veltrane --help" and two Tab presses
# ("veltrane __complete ...") next to a minimal program built and linked like veltrane (the floor):
# the median wall time, and the instructions executed (callgrind), which do not vary from run to
# run; and the time of the two commands that walk the whole tree, "completion bash" and "docs
# generate". Writes the figures into bench/README.md. Usage: bench/startup.sh [build-dir] [runs]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
runs=${2:-500}

"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" "$build"
cmake --build "$build" --target startup_floor >/dev/null

# The machine drifts while a benchmark runs, so the commands take turns: several short
# rounds, each timing all of them, and the median of the rounds' medians is kept.
rounds=5
csv=$(mktemp)
trap 'rm -f "$csv" "$csv".*' EXIT
for round in $(seq "$rounds"); do
  hyperfine --shell=none --warmup 20 --runs $((runs / rounds)) --style none --export-csv "$csv.$round" \
    -n floor "$build/bench/startup_floor" \
    -n version "$build/veltrane version" \
    -n help "$build/veltrane --help" \
    -n tab "$build/veltrane __complete posts list --s" \
    -n tabapi "$build/veltrane __complete api posts ''" >&2
done

# CSV columns: command,mean,stddev,median,user,system,min,max (seconds).
median_us() {
  awk -F, -v name="$1" '$1 == name { print $4 * 1e6 }' "$csv".* | sort -n |
    awk '{ v[NR] = $1 } END { printf "%.0f", v[int((NR + 1) / 2)] }'
}
floor=$(median_us floor)
version=$(median_us version)
help=$(median_us help)
tab=$(median_us tab)
tabapi=$(median_us tabapi)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    awk '/Collected :/ { print $NF }'
}
floor_ir=$(instructions "$build/bench/startup_floor")
version_ir=$(instructions "$build/veltrane" version)
help_ir=$(instructions "$build/veltrane" --help)
tab_ir=$(instructions "$build/veltrane" __complete posts list --s)
tabapi_ir=$(instructions "$build/veltrane" __complete api posts '')

# The whole tree: every generated command built, once per run.
docs_dir=$(mktemp -d)
hyperfine --shell=none --warmup 2 --runs 20 --style none --export-csv "$csv.whole" \
  -n bash "$build/veltrane completion bash" >&2
hyperfine --shell=none --warmup 2 --runs 20 --style none --export-csv "$csv.docs" \
  --prepare "rm -rf $docs_dir/cli" -n docs "$build/veltrane docs generate --dir $docs_dir/cli" >&2
rm -rf "$docs_dir"
whole_ms() { awk -F, -v name="$1" '$1 == name { printf "%.1f", $4 * 1e3 }' "$csv.whole" "$csv.docs"; }

source "$top/bench/readme_section.sh"
write_readme_section startup <<MD
## Start-up

Median wall time of the whole process over $runs runs (hyperfine, no shell; $rounds rounds in which
the commands take turns, median of the rounds' medians) and
instructions executed by the whole process (callgrind, dynamic loading included), measured
$(date -u +%Y-%m-%d) on $(nproc) cores, release build. The floor is \`bench/startup_floor.cpp\`, a
program that prints one line, built with the same flags and linked with the same libraries.
Wall times on this virtual machine are dominated by fork and exec; the instruction counts show
what veltrane itself adds.

| command | median | vs floor | instructions | vs floor |
|---|---|---|---|---|
| floor | ${floor} µs | 1.00x | ${floor_ir} | 1.00x |
| \`veltrane version\` | ${version} µs | $(ratio "$version" "$floor")x | ${version_ir} | $(ratio "$version_ir" "$floor_ir")x |
| \`veltrane --help\` | ${help} µs | $(ratio "$help" "$floor")x | ${help_ir} | $(ratio "$help_ir" "$floor_ir")x |
| \`veltrane __complete posts list --s\` | ${tab} µs | $(ratio "$tab" "$floor")x | ${tab_ir} | $(ratio "$tab_ir" "$floor_ir")x |
| \`veltrane __complete api posts ''\` | ${tabapi} µs | $(ratio "$tabapi" "$floor")x | ${tabapi_ir} | $(ratio "$tabapi_ir" "$floor_ir")x |

Target: all five within 1.3x of the floor. The 33 groups under \`api\` and their 234 operations are
built only when a command line reaches them (the last row builds \`api\`, its groups and the nine
operations of \`posts\`). A command built that way gets its flags, the help flag included, only
when something looks at them: the last row reads the flags of none of them. The tree is never
freed; the process ends without tearing anything down.

Since the C++ runtime and yaml-cpp are linked into the program, the floor no longer loads and
relocates libstdc++ (2.07 million instructions and 5.4 ms before, against 0.25 million and about
3.4 ms now), and every command got about 2 ms faster. What veltrane adds on top stayed the same
until the lazy flags and the tree that is never freed took the last row from 718,988
instructions and 1.36x of the floor down to about 514,000 and 1.26x–1.29x.

Release builds are hardened as Debian hardens its packages: fortified string and memory functions,
the stack protector, position-independent code, and RELRO with immediate binding, which resolves
every imported symbol at start; the relative relocations are packed (DT_RELR), which takes back a
little of that. Measured 2026-12-16 before and after, that took \`veltrane version\` from 386,137 to
479,440 instructions and the floor, built the same way, from 247,724 to 293,472. Timed in turns
against the program built without it (hyperfine, rounds of 300 to 400 runs), the hardened one was
about 0.1 ms slower, less than this machine's spread from round to round; the last row sits at
the target, 1.25x to 1.37x of the floor from round to round, with or without it.

The commands that walk the whole tree, median of 20 runs: \`veltrane completion bash\`
$(whole_ms bash) ms, \`veltrane docs generate\` (304 pages into a fresh directory) $(whole_ms docs) ms. Each page is written to
a new file and renamed over its name, which took the manual from 13.8 ms to about 26 ms.

Run \`bench/startup.sh\` to measure again.
MD
