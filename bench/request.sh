#!/usr/bin/env bash
# Times "veltrane sites list" against the local dev service next to curl with the same headers,
# and the peak memory of a 100 MB upload, and writes the figures into bench/README.md.
# Usage: bench/request.sh [build-dir] [runs]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
runs=${2:-200}

"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" "$build"
cmake --build "$build" --target request_bench >/dev/null
table=$("$build/bench/request_bench" "$runs")

source "$top/bench/readme_section.sh"
write_readme_section request <<MD
## A request, and an upload

Whole-process wall time of \`veltrane sites list\` against the local dev service (token in
gnome-keyring's Secret Service on a private bus), next to \`curl\` fetching the same URL with the
same Accept and Authorization headers, and peak resident memory (GNU time) of uploading a 100 MB
file with \`veltrane media upload\` and with \`curl -F\`. Measured $(date -u +%Y-%m-%d) on $(nproc)
cores, release build, with \`bench/request_bench.cpp\`.

$table

Target for the request: within 1.5x of curl. The upload reads the file from disk while the body
is sent, so its peak memory does not grow with the file. Run \`bench/request.sh\` to measure again.
MD
