#!/usr/bin/env bash
# The checks that need no build, in seconds: the layout of every C++ file git tracks against
# .clang-format (fix a finding with clang-format -i FILE; the generated Unicode tables switch it
# off for themselves), then the layer order of src/ (scripts/layers.sh) and that check's own test
# (scripts/test-layers.sh), then the completion scripts of src/cli/completion/: each read by its
# own shell without running it (bash -n, zsh -n, fish --no-execute; Debian has no PowerShell, so
# the .ps1 goes unchecked), and the bash one by shellcheck.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
git ls-files -z '*.cpp' '*.hpp' '*.hpp.in' |
  xargs -0 clang-format --dry-run --Werror
"$top/scripts/layers.sh"
"$top/scripts/test-layers.sh"

# The program fills in each "@KEY@" of the scripts with the root's names; here each becomes the
# plain word key, so that "@ACTIVE_HELP@=0 ..." reads as the assignment it becomes. The copies keep
# the files' paths and lines for the findings. A finding that is meant goes with a reason beside
# "# shellcheck disable=" in the script; the build leaves those lines out of the printed script.
completion=src/cli/completion
filled=$(mktemp -d)
trap 'rm -rf "$filled"' EXIT
mkdir -p "$filled/$completion"
for script in completion.bash completion.zsh completion.fish; do
  sed -E 's/@([A-Z_]+)@/\L\1/g' "$completion/$script" >"$filled/$completion/$script"
done
cd "$filled"
bash -n "$completion/completion.bash"
zsh -n "$completion/completion.zsh"
fish --no-execute "$completion/completion.fish"
shellcheck --shell=bash "$completion/completion.bash"
