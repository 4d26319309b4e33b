#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ in the checked build, build-sanitize (clang,
# AddressSanitizer and UndefinedBehaviorSanitizer; scripts/build-sanitize.sh), and runs each for a
# fixed time on a scratch copy of its seed corpus, fuzz/corpus/<target>.
# Usage: scripts/fuzz.sh [seconds per target] (default 8, about a minute in all; a long run:
# scripts/fuzz.sh 600). Exits non-zero on any finding (crash, leak, sanitizer report, timeout,
# memory limit) and names the file that holds the input.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-8}
build=$top/build-sanitize
run=$build/fuzz-run            # scratch corpora and the targets' temporary files, made anew each time
findings=$build/fuzz-findings  # inputs that found something, kept until the next run

"$top/scripts/build-sanitize.sh" fuzzers

rm -rf "$run" "$findings"
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
failed=()
for corpus in "$top"/fuzz/corpus/*/; do
  target=$(basename "$corpus")
  mkdir -p "$run/$target/corpus" "$run/$target/tmp" "$findings/$target"
  cp -R "$corpus". "$run/$target/corpus/"
  log=$run/$target.log
  echo "fuzz: $target for ${seconds}s"
  # New inputs go to the scratch corpus only; stdin is closed so that nothing can wait on it.
  if ! TMPDIR=$run/$target/tmp "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/$target/" \
      "$run/$target/corpus" </dev/null >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz: $target found a problem; the input is in $findings/$target/:" $(ls "$findings/$target")
    echo "fuzz: replay it with $build/fuzz/$target <file>"
    failed+=("$target")
  fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz: findings in ${failed[*]}"
  exit 1
fi
echo "fuzz: no findings"
