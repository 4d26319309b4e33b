#!/usr/bin/env bash
# Installs what veltrane needs on Debian 12, builds it and shows it working.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" "$top/build"

run() {
  printf '\n$ veltrane %s\n' "$*"
  "$top/build/veltrane" "$@"
}
run --help
run version
printf '\nveltrane is built at %s\n' "$top/build/veltrane"
