#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ in the checked build, build-sanitize (clang,
# AddressSanitizer and UndefinedBehaviorSanitizer; scripts/build-sanitize.sh), and runs each for a
# fixed time on a scratch copy of its seed corpus, fuzz/corpus/<target>, as many at a time as there
# are cores.
# Usage: scripts/fuzz.sh [seconds per target] (default 8, about half a minute in all on 2 cores; a long run:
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

# Runs one target; its exit status goes to $run/<target>.status.
fuzz_one() {
  local target=$1 status=0
  # New inputs go to the scratch corpus only; stdin is closed so that nothing can wait on it.
  TMPDIR=$run/$target/tmp "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/$target/" \
    "$run/$target/corpus" </dev/null >"$run/$target.log" 2>&1 || status=$?
  echo "$status" >"$run/$target.status"
}

# As many targets at a time as there are cores.
targets=()
for corpus in "$top"/fuzz/corpus/*/; do
  target=$(basename "$corpus")
  targets+=("$target")
  mkdir -p "$run/$target/corpus" "$run/$target/tmp" "$findings/$target"
  cp -R "$corpus". "$run/$target/corpus/"
  while [[ $(jobs -rp | wc -l) -ge $(nproc) ]]; do
    wait -n || true
  done
  echo "fuzz: $target for ${seconds}s"
  fuzz_one "$target" &
done
wait

failed=()
for target in "${targets[@]}"; do
  if [[ "$(cat "$run/$target.status")" != 0 ]]; then
    tail -n 60 "$run/$target.log"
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
