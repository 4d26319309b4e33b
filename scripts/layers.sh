#!/usr/bin/env bash
# Refuses an include against the layer order of src/: core; text; console; json; yaml; cli; config,
# keyring, client, manifest and output; app; cmd; main. Each module may include its own headers and
# those of the layers before it, never one of its own layer or above. The build identification
# (version/) is open to all.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top/src"
declare -A layer=([core]=0 [version]=0 [text]=1 [console]=2 [json]=3 [yaml]=4 [cli]=5 [config]=6 [keyring]=6
                  [client]=6 [manifest]=6 [output]=6 [app]=7 [cmd]=8 [main.cpp]=9)
faults=0
pattern='^([^:]+):#include "([a-z_]+)/'
while IFS= read -r line; do
  [[ "$line" =~ $pattern ]] || continue
  file=${BASH_REMATCH[1]} target=${BASH_REMATCH[2]}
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
done < <(grep -rE '^#include "[a-z_]+/' --include='*.cpp' --include='*.hpp' .  | sed 's|^\./||')
(( faults == 0 ))
