#!/bin/sh
# make run with no display: in a terminal it plays the sample there; with
# standard output no terminal (CI) it records the GIF.
#   tests/make_run_test.sh SOURCE_DIR BUILD_DIR
set -eu
source_dir=$(realpath "$1")
build_dir=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "make_run_test.sh: $*" >&2; exit 1; }
command -v script >/dev/null || { echo "make_run_test.sh: skipped: no script(1)" >&2; exit 77; }
gif="$build_dir/intro.gif"

# No terminal: the GIF, made afresh.
rm -f "$gif"
env -u DISPLAY -u WAYLAND_DISPLAY make -C "$source_dir" --no-print-directory BUILD_DIR="$build_dir" run \
  </dev/null >"$work/recorded.log" 2>&1 || { cat "$work/recorded.log"; fail "make run without a terminal failed"; }
grep -q "recording the sample instead" "$work/recorded.log" || { cat "$work/recorded.log"; fail "it did not record"; }
[ -s "$gif" ] || fail "no $gif"

# A terminal (a pty from script(1)): the terminal player, no recording.
rm -f "$gif"
env -u DISPLAY -u WAYLAND_DISPLAY TERM=xterm-256color \
  script -qefc "stty cols 80 rows 25; make -C '$source_dir' --no-print-directory BUILD_DIR='$build_dir' run" "$work/typescript" \
  </dev/null >/dev/null 2>&1 || { cat "$work/typescript"; fail "make run in a terminal failed"; }
grep -q "playing the sample in this terminal" "$work/typescript" || fail "it did not play in the terminal"
[ ! -e "$gif" ] || fail "it recorded although it had a terminal"
echo "make_run_test.sh: passed"
