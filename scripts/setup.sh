#!/usr/bin/env bash
# Installs what veltrane needs on Debian 12, builds it and shows it working: a short session
# against the local dev service (scripts/demo.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" "$top/build"

printf '\n$ veltrane version\n'
"$top/build/veltrane" version
"$top/scripts/demo.sh" "$top/build"
printf '\nveltrane is built at %s; try %s --help\n' "$top/build/veltrane" "$top/build/veltrane"
