#!/usr/bin/env bash
# Installs a built tree into a temporary prefix and makes its .deb, and checks that the program,
# the completion files and the manual land where the shells and users look for them.
# Usage: check_install.sh BUILD_DIR CARRIES_RUNTIME (1 when yaml-cpp and the C++ runtime are
# linked into the program, 0 when they are shared libraries)
set -euo pipefail
build=$1
carries_runtime=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for file in bin/veltrane share/bash-completion/completions/veltrane share/zsh/vendor-completions/_veltrane \
    share/fish/vendor_completions.d/veltrane.fish share/doc/veltrane/veltrane.md share/doc/veltrane/veltrane_posts_list.md; do
  [[ -s "$work/prefix/$file" ]] || fail "$file is missing or empty"
done
[[ "$("$work/prefix/bin/veltrane" version)" == veltrane\ * ]] || fail "the installed program does not run"
grep -q '__start_veltrane' "$work/prefix/share/bash-completion/completions/veltrane" || fail "bash file is no completion script"
[[ "$(head -n 1 "$work/prefix/share/zsh/vendor-completions/_veltrane")" == "#compdef veltrane" ]] || fail "zsh file lacks #compdef"
cmp -s "$work/prefix/share/fish/vendor_completions.d/veltrane.fish" <("$work/prefix/bin/veltrane" completion fish) ||
  fail "fish file differs from what the program prints"

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/deb" >/dev/null)
deb=$(ls "$work"/deb/veltrane_*.deb)
info=$(dpkg-deb --info "$deb")
grep -q '^ Package: veltrane$' <<<"$info" || fail "package name"
if [[ $carries_runtime == 1 ]]; then
  grep -Eq '^ Depends: .*(libyaml-cpp|libstdc)' <<<"$info" && fail "Depends names a library the program carries: $info"
else
  grep -Eq '^ Depends: .*libyaml-cpp' <<<"$info" || fail "Depends lacks the YAML library: $info"
fi
grep -Eq '^ Depends: .*libcurl4' <<<"$info" || fail "Depends lacks libcurl4: $info"
contents=$(dpkg-deb --contents "$deb")
for path in ./usr/bin/veltrane ./usr/share/bash-completion/completions/veltrane ./usr/share/zsh/vendor-completions/_veltrane \
    ./usr/share/fish/vendor_completions.d/veltrane.fish ./usr/share/doc/veltrane/veltrane.md; do
  grep -q " $path\$" <<<"$contents" || fail "$path is not in the package"
done
echo "install and package: ok"
