#!/usr/bin/env bash
# Tests scripts/layers.sh on a scratch copy of src/: the copy as it is passes; with each include
# below planted in a file of its own, the check refuses exactly those it must, each with its
# message, and passes the rest.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/scripts"
cp "$top/scripts/layers.sh" "$scratch/scripts/"
cp -R "$top/src" "$scratch/src"

# The planted file, its line (printf %b; @SRC@ is the copy's src/), and the module the check
# refuses it for, or - where it passes.
cases=(
  core/planted.cpp '#include <cmd/root.hpp>' cmd
  core/planted.cpp '#include "../cmd/root.hpp"' cmd
  core/planted.cpp '#include "./../cmd/root.hpp"' cmd
  core/planted.cpp '#include "../../src/cmd/root.hpp"' cmd
  core/planted.cpp '#include <core/../cmd/root.hpp>' cmd
  core/planted.cpp '#include "@SRC@/cmd/root.hpp"' cmd
  core/planted.cpp '   #include "cmd/root.hpp"' cmd
  core/planted.cpp '\t#\tinclude <cmd/root.hpp>' cmd
  core/planted.cpp '#  include"cmd/root.hpp"' cmd
  core/planted.cpp '#include_next <cmd/root.hpp>' cmd
  core/planted.h '#include "cmd/root.hpp"' cmd
  core/planted.hpp.in '#include <cmd/root.hpp>' cmd
  core/planted.hpp '#include "text/utf8.hpp"' text
  client/planted.cpp '#include "../config/config.hpp"' config
  core/planted.cpp '#include <string>' -
  core/planted.cpp '#include <curl/curl.h>' -
  core/planted.cpp '#include <nlohmann/json.hpp>' -
  core/planted.cpp '#include <yaml-cpp/yaml.h>' -
  core/planted.cpp '#include <systemd/sd-bus.h>' -
  core/planted.cpp '#include <sys/stat.h>' -
  core/planted.cpp '// #include <cmd/root.hpp>' -
  core/planted.cpp '#include "version/build_info.hpp"' -
  text/planted.cpp '#include "../core/path.hpp"' -
  cmd/api/planted.cpp '#include "../root.hpp"' -
  cmd/api/planted.cpp '#include "core/path.hpp"' -
  cmd/api/planted.cpp '#include "../../app/env.hpp"' -
)

# Runs the check on the copy; fails unless its refusals, in any order, are the lines of the file
# $2, and its status says whether there were any.
check() {
  local label=$1 expected=$2 status=0
  "$scratch/scripts/layers.sh" 2>"$scratch/stderr" || status=$?
  if ! sort "$scratch/stderr" | diff -u --label expected --label got "$expected" -; then
    echo "test-layers: $label: the refusals above differ" >&2
    return 1
  fi
  if [[ -s "$expected" && $status == 0 || ! -s "$expected" && $status != 0 ]]; then
    echo "test-layers: $label: ended with status $status" >&2
    return 1
  fi
}

check "the tree as it is" /dev/null
# Every case at once, each in a file of its own: one run of the check.
expected=()
for ((i = 0; i < ${#cases[@]}; i += 3)); do
  file=${cases[i]/planted/planted_$((i / 3))} target=${cases[i + 2]}
  line=${cases[i + 1]//@SRC@/$scratch/src}
  printf '%b\n' "$line" >"$scratch/src/$file"
  if [[ "$target" != - ]]; then
    expected+=("src/$file: includes $target/, which is not below ${file%%/*}/")
  fi
done
printf '%s\n' "${expected[@]}" | sort >"$scratch/expected"
check "the planted includes" "$scratch/expected"
