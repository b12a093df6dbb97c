#!/usr/bin/env bash
# Runs the README's shell blocks in the order shown, as a new user pastes them
# into one terminal, in a scratch copy of the source tree, so that the guide
# cannot drift from the programs. The blocks come from the README itself; the
# info string after a block's opening fence says how it is run:
#   ```sh          run as it stands
#   ```sh build    builds or installs (make ...): run with --with-build; otherwise
#                  the tested build's relief and relief-tool stand in, on PATH
#   ```sh display  needs a window: run with --with-build, on SDL's dummy driver
#   ```text output the exact standard output of the sh block just before it
#   ```text report the exact standard error of the sh block before it (reports
#                  and progress go there; an output block may follow)
# Any other block is text to read.
#   tests/readme_commands.sh SOURCE_DIR BUILD_DIR [--with-build]
set -euo pipefail
# The recording block makes a video; without ffmpeg there is nothing to check it against.
command -v ffmpeg >/dev/null || { echo "readme_commands.sh: skipped: ffmpeg is not installed" >&2; exit 77; }
source_dir=$(cd "$1" && pwd)
build_dir=$(cd "$2" && pwd)
with_build=${3:-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clone="$work/relief"
mkdir -p "$clone" "$work/home" "$work/bin" "$work/blocks"

# A fresh clone holds what git tracks (and, while developing, what it would).
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh | xargs -0 cp --parents -t "$clone")
else
  (cd "$source_dir" && tar --exclude='./build*' -cf - .) | (cd "$clone" && tar -xf -)
fi

# Each block as NNN.info (its info string and README line) and NNN.body.
awk -v dir="$work/blocks" '
  /^```/ && !open { open = 1; n++; file = sprintf("%s/%03d", dir, n);
                    info = substr($0, 4); print info "\t" NR > (file ".info"); printf "" > (file ".body"); next }
  /^```/ && open  { open = 0; next }
  open            { print > (file ".body") }
' "$clone/README.md"

session="$work/session.sh"
{
  echo 'set -eu'
  echo "cd '$clone'"
} >"$session"
previous=""
ran=0
for info_file in "$work"/blocks/*.info; do
  block=${info_file%.info}
  IFS=$'\t' read -r info line <"$info_file"
  case "$info" in
    "sh" | "sh build" | "sh display")
      if [ "$info" != "sh" ] && [ "$with_build" != "--with-build" ]; then previous=""; continue; fi
      {
        echo "echo '--- README.md line $line' >&2"
        [ "$info" = "sh display" ] && echo 'export SDL_VIDEODRIVER=dummy'
        echo '{'
        cat "$block.body"
        # Standard error still reaches the log, and is kept for a report block.
        echo "} > '$block.out' 2> >(tee '$block.err' >&2)"
        echo 'wait $!'
        [ "$info" = "sh display" ] && echo 'unset SDL_VIDEODRIVER'
      } >>"$session"
      previous=$block
      ran=$((ran + 1))
      ;;
    "text report")
      [ -n "$previous" ] || { echo "README.md line $line: a report block follows no command block" >&2; exit 1; }
      echo "diff -u '$block.body' '$previous.err' || { echo 'README.md line $line: the report differs' >&2; exit 1; }" >>"$session"
      ;;
    "text output")
      [ -n "$previous" ] || { echo "README.md line $line: an output block follows no command block" >&2; exit 1; }
      echo "diff -u '$block.body' '$previous.out' || { echo 'README.md line $line: the output differs' >&2; exit 1; }" >>"$session"
      previous=""
      ;;
    *) previous="" ;;
  esac
done

if [ "$with_build" != "--with-build" ]; then
  ln -s "$build_dir/relief" "$build_dir/relief-tool" "$work/bin/"
  PATH="$work/bin:$PATH"
fi
# A new user's terminal: no display, a home of its own, at most four build jobs.
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" PATH="$PATH" JOBS=4 bash "$session"
echo "ran $ran blocks of README.md"
