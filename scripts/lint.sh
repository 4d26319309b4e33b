#!/usr/bin/env bash
# Checks the layout of every C++ file git tracks against .clang-format, in seconds; the generated
# Unicode tables are left as their generator writes them. Fix a finding with: clang-format -i FILE
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
git ls-files -z '*.cpp' '*.hpp' '*.hpp.in' ':!src/text/unicode_tables.cpp' |
  xargs -0 clang-format --dry-run --Werror
