#!/usr/bin/env bash
# The completion scripts against the live options, in every shell that is
# installed: after "relief-tool COMMAND --" each shell offers exactly the long
# options that the command's --help lists, and the values of --machine,
# --fit, --relief, --terminal, --codec and --out are what the tool takes.
#   tests/completion_test.sh RELIEF_TOOL SOURCE_DIR
set -euo pipefail
tool=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

"$tool" completion bash >"$work/relief-tool.bash"
"$tool" completion fish >"$work/relief-tool.fish"
mkdir "$work/zsh" && "$tool" completion zsh >"$work/zsh/_relief-tool"
# Files for --out to choose from: only a GIF, a video and the folder fit.
mkdir "$work/files" "$work/files/sub"
touch "$work/files/a.gif" "$work/files/b.txt" "$work/files/c.MP4"
cd "$work/files"

# What each shell offers after the words of $1.
complete_bash() {
  # shellcheck disable=SC1091
  bash -c 'source "$1"; read -ra COMP_WORDS <<<"$2"; [[ $2 == *" " ]] && COMP_WORDS+=(""); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
           _relief_tool; printf "%s\n" "${COMPREPLY[@]}"' sh "$work/relief-tool.bash" "$1" | sort -u
}
complete_fish() { fish -c "source $work/relief-tool.fish; complete -C '$1'" | cut -f1 | sed 's|/$||' | sort -u; }
complete_zsh() { zsh "$source_dir/tests/support/zsh_complete.zsh" "$work/zsh" "$1"; }

shells=(bash)
command -v fish >/dev/null && shells+=(fish) || echo "completion_test.sh: fish is not installed: not checked" >&2
command -v zsh >/dev/null && shells+=(zsh) || echo "completion_test.sh: zsh is not installed: not checked" >&2

expect() {  # SHELL WORDS EXPECTED...: the shell offers exactly EXPECTED after WORDS
  local shell=$1 words=$2 got want
  shift 2
  got=$("complete_$shell" "$words" | tr '\n' ' ')
  want=$(printf '%s\n' "$@" | sort -u | tr '\n' ' ')
  if [ "$got" != "$want" ]; then
    echo "$shell: after '$words' offers [$got], the tool takes [$want]" >&2
    failures=$((failures + 1))
  fi
}

# The tool's own words: commands, options, and the values its checks list.
commands=$("$tool" --help | awk '/^Subcommands:/ { listed = 1; next } listed && /^  [a-z]/ { print $1 }')
long_options() { "$tool" "$1" --help | grep -oE '^  (-[a-z],)?--[a-z][a-z-]*' | grep -oE -- '--[a-z-]+' | sort -u; }
# "must be contain, cover or stretch, not 'x'": the names a check takes.
values_of() { "$@" 2>&1 | sed -n "s/.* must be \(.*\), not .*/\1/p" | sed 's/, / /g; s/ or / /'; }
machines=$("$tool" machines | awk 'NR > 1 && /^[a-z0-9]/ && $1 != "or" { print $1 }')

for shell in "${shells[@]}"; do
  # shellcheck disable=SC2086
  expect "$shell" "relief-tool " $commands help
  for command in $commands; do
    # shellcheck disable=SC2046
    expect "$shell" "relief-tool $command --" $(long_options "$command")
  done
  # shellcheck disable=SC2086
  expect "$shell" "relief-tool play --machine " $machines
  # shellcheck disable=SC2046
  expect "$shell" "relief-tool convert x.png --fit " $(values_of "$tool" convert x.png --fit x)
  # shellcheck disable=SC2046
  expect "$shell" "relief-tool convert x.png --relief " $(values_of "$tool" convert x.png --relief x)
  # shellcheck disable=SC2046
  expect "$shell" "relief-tool play --terminal " $(values_of "$tool" play --terminal=x)
  # shellcheck disable=SC2046
  expect "$shell" "relief-tool record --codec " $(values_of "$tool" record --out x.mp4 --codec x)
  expect "$shell" "relief-tool record --out " a.gif c.MP4 sub
  expect "$shell" "relief-tool completion " bash zsh fish
done

[ "$failures" -eq 0 ] || { echo "completion_test.sh: $failures mismatches" >&2; exit 1; }
echo "completion_test.sh: ${shells[*]} offer the live options"
