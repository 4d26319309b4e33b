#!/usr/bin/env bash
# Times "veltrane sites list" and "veltrane api request" against the local dev service next to curl
# with the same headers,
# and the time and peak memory of 1 GiB uploads, and writes the figures into bench/README.md.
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

Whole-process wall time of \`veltrane sites list\` and \`veltrane api request --path /sites/\`
against the local dev service (token in gnome-keyring's Secret Service on a private bus), next to
\`curl\` fetching the same URL with the same Accept and Authorization headers; and wall time and peak resident memory (GNU time) of
uploading a 1 GiB file with \`veltrane media upload\`, \`veltrane api request --file\` and
\`curl -F\`. Measured $(date -u +%Y-%m-%d) on $(nproc) cores, release build, with \`bench/request_bench.cpp\`.

$table

Targets: each request within 1.1x of curl; an upload within 1.2x of curl's time and under 32 MiB
of memory. Uploads read the file from disk while the body is sent, so their memory does not grow
with the file. A request loads libcurl and the libraries behind it (about 8 ms here, most of
curl's own run) on a thread of its own once the Secret Service has the calls for the token, and
ends without tearing those libraries down (about 1 ms of work at exit). Loaded on the main thread
between the store's calls, measured 2027-01-01 in turns with the thread, \`sites list\` took
1.19x-1.26x of curl against 1.13x-1.18x with it; before the loading overlapped the store at all,
1.35x. What stays above curl is what curl does not do: libsystemd (about 1.5 ms with the libraries
behind it) is loaded before libcurl, since the dynamic loader loads one library at a time, and the
program's own start-up and configuration come first. \`api request\` reads the token once, as
\`sites list\` does; while it read it a second time for its own transport, it took 1.34x to 1.38x
of curl. Since the program inflates gzip itself and parses proxy values, measured 2027-01-05 in
four rounds in turns with the program before it: \`sites list\` 1.18x-1.32x of curl against
1.20x-1.26x, and \`api request\` 17.17 million instructions against 17.20 million (callgrind, no
token store), the same within noise. Run \`bench/request.sh\` to measure again.
MD
