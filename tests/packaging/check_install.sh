#!/usr/bin/env bash
# Installs a built tree into a temporary prefix and makes its .deb, and checks that the program,
# the completion files, the manuals, the copyright file and the changelog land where the shells,
# man and users look for them (bash, zsh and fish each complete from an install into ~/.local as
# the README says, man -k finds its pages and the README's uninstall removes it), that the program
# names the commit it was built from, and that lintian finds nothing wrong with the package.
# Usage: check_install.sh BUILD_DIR CARRIES_RUNTIME SOURCE_DIR (CARRIES_RUNTIME: 1 when yaml-cpp and
# the C++ runtime are linked into the program, 0 when they are shared libraries)
# shellcheck disable=SC2016 # the scripts given to bash, zsh and fish are single-quoted for them to expand
set -euo pipefail
build=$1
carries_runtime=$2
source=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
# The indented code block of a Markdown file that has a line starting with the given text, unindented.
code_block() {
  awk -v start="$2" '/^    / { block = block substr($0, 5) "\n"; if (index($0, "    " start) == 1) found = 1; next }
    found { exit } { block = "" } END { if (found) printf "%s", block }' "$1"
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for file in bin/veltrane share/bash-completion/completions/veltrane share/zsh/vendor-completions/_veltrane \
    share/fish/vendor_completions.d/veltrane.fish share/doc/veltrane/veltrane.md share/doc/veltrane/veltrane_posts_list.md; do
  [[ -s "$work/prefix/$file" ]] || fail "$file is missing or empty"
done
for file in share/doc/veltrane/copyright share/doc/veltrane/changelog.gz share/man/man1/veltrane.1.gz \
    share/man/man1/veltrane-posts-list.1.gz; do
  [[ -s "$work/prefix/$file" ]] || fail "$file is missing or empty"
done

# The build names the commit of the checkout it comes from, and its date in UTC.
version=$("$work/prefix/bin/veltrane" version) || fail "the installed program does not run"
git_at() { git -c safe.directory="$source" -C "$source" "$@" 2>/dev/null; }
if top=$(git_at rev-parse --show-toplevel) && [[ "$top" -ef "$source" ]]; then
  commit=$(git_at rev-parse --short HEAD)
  [[ "$version" =~ ^veltrane\ [^\ ]+\ \(commit=$commit,\ date=[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z\)$ ]] ||
    fail "version does not name commit $commit: $version"
else
  [[ "$version" =~ ^veltrane\ [^\ ]+\ \(commit=none,\ date=unknown\)$ ]] || fail "version outside a checkout: $version"
fi

# A manual page for every page of the Markdown manual, and man reads them without a complaint.
manual_names=$(find "$work/prefix/share/doc/veltrane" -name '*.md' -printf '%f\n' | sed 's/\.md$//; s/_/-/g' | sort)
man_names=$(find "$work/prefix/share/man/man1" -name '*.1.gz' -printf '%f\n' | sed 's/\.1\.gz$//' | sort)
[[ "$manual_names" == "$man_names" ]] || fail "the manual pages are not those of the Markdown manual"
check_man_page() {
  local page=$1
  shift
  local file="$work/prefix/share/man/man1/$page.1.gz" warnings text section
  warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
  [[ -z "$warnings" ]] || fail "$page(1) has warnings: $warnings"
  text=$(MANWIDTH=80 man -l "$file" 2>/dev/null)
  for section in "$@"; do
    grep -Fqx -- "$section" <<<"$text" || fail "$page(1) lacks the line \"$section\":
$text"
  done
}
check_man_page veltrane NAME "       veltrane - Veltrane CMS CLI" SYNOPSIS "       veltrane [command]" DESCRIPTION \
  "       CLI for Veltrane CMS API operations (auth, sites, posts, media)." OPTIONS "SEE ALSO"
check_man_page veltrane-posts-list NAME "       veltrane-posts-list - List posts for a site" SYNOPSIS \
  "       veltrane posts list [flags]" DESCRIPTION OPTIONS "       --page int" "              Page number (default 1)" \
  "OPTIONS INHERITED FROM PARENT COMMANDS" "       --output string" "SEE ALSO" "       veltrane-posts(1)"
# What veltrane(1) adds to what the command tree tells, whole, as man shows it.
diff -u "$source/tests/packaging/root_page_sections.txt" \
  <(MANWIDTH=80 man -l "$work/prefix/share/man/man1/veltrane.1.gz" 2>/dev/null | sed -n '/^EXIT STATUS$/,/^SEE ALSO$/p') ||
  fail "veltrane(1) lacks its exit status, environment, files and headless recipe as above"
# Its recipe for a machine without a desktop is the README's, which the end-to-end tests run, line
# for line as man shows it; so are the lines the dev service's README gives after its own settings.
man_recipe=$(MANWIDTH=80 man -l "$work/prefix/share/man/man1/veltrane.1.gz" 2>/dev/null |
  awk '/^[^ ]/ { on = ($0 == "ON A SERVER OR IN CI"); next } on && /^       / && !/^              / { print substr($0, 8) }')
readme_recipe=$(code_block "$source/README.md" 'export GNUPGHOME=')
[[ -n "$readme_recipe" && "$man_recipe" == "$readme_recipe" ]] ||
  fail "veltrane(1) and the README give different recipes without a desktop: $(diff <(echo "$readme_recipe") <(echo "$man_recipe"))"
devserver_recipe=$(code_block "$source/tools/devserver/README.md" 'export GNUPGHOME=')
[[ "$(tail -n +2 <<<"$devserver_recipe")" == "$readme_recipe" ]] ||
  fail "the dev service's README gives another recipe without a desktop: $devserver_recipe"
grep -q '__start_veltrane' "$work/prefix/share/bash-completion/completions/veltrane" || fail "bash file is no completion script"
[[ "$(head -n 1 "$work/prefix/share/zsh/vendor-completions/_veltrane")" == "#compdef veltrane" ]] || fail "zsh file lacks #compdef"
cmp -s "$work/prefix/share/fish/vendor_completions.d/veltrane.fish" <("$work/prefix/bin/veltrane" completion fish) ||
  fail "fish file differs from what the program prints"

# Installed into ~/.local of a home of its own, the completion is found as the README says: bash
# (bash-completion's user directory) and fish (its user vendor directory) by themselves, zsh with
# the README's lines in ~/.zshrc. Each shell completes with the installed program.
home="$work/home"
mkdir "$home"
cmake --install "$build" --prefix "$home/.local" >/dev/null
as_user=(env -i HOME="$home" PATH="$home/.local/bin:/usr/bin:/bin")
answer=$("${as_user[@]}" bash --norc --noprofile -c 'source /usr/share/bash-completion/bash_completion
  _completion_loader veltrane
  COMP_WORDS=(veltrane po); COMP_CWORD=1; COMP_LINE="veltrane po"; COMP_POINT=${#COMP_LINE}
  __start_veltrane veltrane po veltrane && printf "%s\n" "${COMPREPLY[@]}"' 2>&1) || true
[[ "$answer" == posts ]] || fail "bash does not complete from ~/.local: $answer"
answer=$("${as_user[@]}" fish -c "complete -C 'veltrane po'" 2>&1) || true
[[ "$answer" == $'posts\tManage posts' ]] || fail "fish does not complete from ~/.local: $answer"
# zsh runs with Debian's global files (/etc/zsh), and ~/.zshrc holds the README's lines alone: once
# as Debian's global zshrc leaves it, and once after a compinit, as Ubuntu's runs one first.
zsh_lines=$(code_block "$source/README.md" 'fpath=(')
[[ -n "$zsh_lines" ]] || fail "the README gives no fpath line for zsh"
[[ -s /etc/zsh/zshrc ]] || fail "Debian's global zshrc is missing"
for first in "" "autoload -U compinit; compinit"; do
  printf '%s\n' "$first" "$zsh_lines" >"$home/.zshrc"
  rm -f "$home/.zcompdump"
  answer=$("${as_user[@]}" zsh -i -c 'print -r -- ${_comps[veltrane]}' </dev/null 2>&1) || true
  [[ "$answer" == _veltrane ]] ||
    fail "zsh with a ~/.zshrc of \"$first\" and the README's lines does not load the completion from ~/.local: $answer"
done

# The README's lines for man -k after an install into ~/.local, and for uninstalling it again, run
# as they stand there, with build/ naming this build. The uninstall runs before cpack, whose own
# install leaves the package's paths in the build's list.
index_lines=$(code_block "$source/README.md" 'mandb ')
uninstall_lines=$(code_block "$source/README.md" 'xargs ')
[[ -n "$index_lines" && "$uninstall_lines" == *"xargs"* ]] || fail "the README gives no mandb or uninstall lines"
ln -s "$build" "$work/build"
run_in_work() { (cd "$work" && "${as_user[@]}" sh -ec "$1") >/dev/null 2>&1; }
run_in_work "$index_lines" || fail "$index_lines fails"
answer=$("${as_user[@]}" man -k '^veltrane-posts-list$' 2>&1) || true
[[ "$answer" == "veltrane-posts-list (1) - List posts for a site" ]] || fail "man -k does not find the pages: $answer"
run_in_work "$uninstall_lines" || fail "$uninstall_lines fails"
left=$(find "$home/.local" -type f ! -path "$home/.local/share/man/index.db")
[[ -z "$left" ]] || fail "the uninstall leaves files behind: $left"
answer=$("${as_user[@]}" apropos veltrane 2>&1) || true
[[ "$answer" == "veltrane: nothing appropriate." ]] || fail "apropos still finds the pages: $answer"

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
for path in ./usr/share/man/man1/veltrane.1.gz ./usr/share/doc/veltrane/copyright ./usr/share/doc/veltrane/changelog.gz; do
  grep -q " $path\$" <<<"$contents" || fail "$path is not in the package"
done
# The .deb's completion directories are among those the Debian shells search by themselves (zsh
# with its global files and an empty ~/.zshrc; bash-completion searches the completions directory
# beside its own script, the package's).
: >"$home/.zshrc"
search=$("${as_user[@]}" zsh -i -c 'print -rl -- $fpath' </dev/null)
grep -qx /usr/share/zsh/vendor-completions <<<"$search" || fail "zsh does not search /usr/share/zsh/vendor-completions"
search=$("${as_user[@]}" fish -c 'printf "%s\n" $fish_complete_path')
grep -qx /usr/share/fish/vendor_completions.d <<<"$search" || fail "fish does not search /usr/share/fish/vendor_completions.d"
# Debian's norms: no error, no warning, and every hardening lintian checks for.
findings=$(lintian --pedantic -I "$deb" 2>&1 | grep -v '^running with root privileges' || true)
if grep -Eq '^(E|W): |hardening-' <<<"$findings"; then
  fail "lintian: $findings"
fi
echo "install and package: ok"
