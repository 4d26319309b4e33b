#!/usr/bin/env bash
# Refuses an include against the layer order of src/: core; text; console; json; yaml; cli; config,
# keyring, client, manifest and output; app; cmd; main. Each module may include its own headers and
# those of the layers before it, never one of its own layer or above. The build identification
# (version/) is open to all. Every include of the C++ files of src/ (.cpp, .hpp, .h, .hpp.in)
# counts, in any form the compiler takes, resolved as the compiler finds it; a name that lands
# outside the module folders of src/ (<string>, <curl/curl.h>) is a system or library header.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top/src"
declare -A layer=([core]=0 [version]=0 [text]=1 [console]=2 [json]=3 [yaml]=4 [cli]=5 [config]=6 [keyring]=6
                  [client]=6 [manifest]=6 [output]=6 [app]=7 [cmd]=8 [main.cpp]=9)
directive='^([^:]+):[[:space:]]*#[[:space:]]*include(_next)?[[:space:]]*(<([^>]+)>|"([^"]+)")'
files=() names=()
while IFS= read -r line; do
  [[ "$line" =~ $directive ]] || continue
  file=${BASH_REMATCH[1]} name=${BASH_REMATCH[4]}${BASH_REMATCH[5]}
  # A quoted name is looked for beside the including file before the include path (src/, and the
  # generated headers' folder, which mirrors its modules).
  if [[ -n "${BASH_REMATCH[5]}" && -f "${file%/*}/$name" ]]; then
    name=${file%/*}/$name
  fi
  files+=("${file#./}") names+=("$name")
done < <(grep -rE '^[[:space:]]*#[[:space:]]*include' \
           --include='*.cpp' --include='*.hpp' --include='*.h' --include='*.hpp.in' .)
# One realpath for all the names, relative to src/, through "..", "./", absolute paths and symlinks.
resolved=$(realpath -m --relative-to=. -- "${names[@]}")
mapfile -t paths <<<"$resolved"
faults=0
for i in "${!files[@]}"; do
  file=${files[i]} path=${paths[i]}
  target=${path%%/*}
  [[ "$path" == */* && "$target" != .. && -d "$target" ]] || continue
  module=${file%%/*}
  for name in "$module" "$target"; do
    if [[ -z "${layer[$name]+set}" ]]; then
      echo "src/$name has no layer; add it to scripts/layers.sh" >&2
      exit 1
    fi
  done
  [[ "$module" == "$target" || "$target" == version ]] && continue
  if (( layer[$target] >= layer[$module] )); then
    echo "src/$file: includes $target/, which is not below $module/" >&2
    faults=$((faults + 1))
  fi
done
(( faults == 0 ))
