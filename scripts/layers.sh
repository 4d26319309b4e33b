#!/usr/bin/env bash
# Refuses an include against the layer order of src/: core; text; cli; config, keyring, client,
# manifest and output; api and app; cmd; main. Each module may include its own headers and those
# of the layers before it, never one of its own layer or above. The build identification
# (version/) is open to all.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top/src"
declare -A layer=([core]=0 [version]=0 [text]=1 [cli]=2 [config]=3 [keyring]=3 [client]=3 [manifest]=3
                  [output]=3 [api]=4 [app]=4 [cmd]=5 [main.cpp]=6)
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
