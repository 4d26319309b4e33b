#!/usr/bin/env bash
# The checks that need no build, in seconds: the layout of every C++ file git tracks against
# .clang-format (fix a finding with clang-format -i FILE; the generated Unicode tables switch it
# off for themselves), then the layer order of src/ (scripts/layers.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
git ls-files -z '*.cpp' '*.hpp' '*.hpp.in' |
  xargs -0 clang-format --dry-run --Werror
"$top/scripts/layers.sh"
