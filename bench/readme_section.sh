# Sourced by the benchmark scripts: replaces the section NAME of bench/README.md (between
# "<!-- NAME:begin -->" and "<!-- NAME:end -->") with the text on standard input, or appends it.
write_readme_section() {
  local name=$1 readme
  readme="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/README.md"
  local section
  section="<!-- $name:begin -->
$(cat)
<!-- $name:end -->"
  [[ -f "$readme" ]] || printf '# Benchmarks\n\nFigures written by the scripts in this folder.\n' > "$readme"
  if grep -q "<!-- $name:begin -->" "$readme"; then
    # Through the environment, not -v, which would read the backslashes in the text as escapes.
    section="$section" begin="<!-- $name:begin -->" end="<!-- $name:end -->" awk '
      $0 == ENVIRON["begin"] { print ENVIRON["section"]; skip = 1; next }
      $0 == ENVIRON["end"] { skip = 0; next }
      !skip { print }' "$readme" > "$readme.new"
    mv "$readme.new" "$readme"
  else
    printf '\n%s\n' "$section" >> "$readme"
  fi
  printf '%s\n' "$section"
}
