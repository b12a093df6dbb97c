#!/bin/sh
# relief-tool play's fullscreen on a bare X server (Xvfb, no window manager, as
# in a kiosk): the window must really cover the desktop, whatever SDL believes,
# and come back to its own size and place, twice over.
#   tests/fullscreen_test.sh RELIEF_TOOL SAMPLE_DIR
# Exits 77 (skipped) without Xvfb, xwininfo (x11-utils) or xdotool.
set -eu
tool=$1
sample=$2
for program in Xvfb xwininfo xdotool; do
  command -v "$program" >/dev/null || { echo "fullscreen_test.sh: skipped: no $program" >&2; exit 77; }
done
# shellcheck disable=SC2016
exec "$(dirname "$0")/../scripts/with-xvfb.sh" sh -eu -c '
  geometry() {
    xwininfo -name Relief 2>/dev/null | awk "
      /Absolute upper-left X/ { x = \$NF } /Absolute upper-left Y/ { y = \$NF }
      /Width:/ { w = \$NF } /Height:/ { h = \$NF } END { print w \"x\" h \"+\" x \"+\" y }"
  }
  # Waits up to 5 s for the window to take the geometry $1.
  expect() {
    for _ in $(seq 50); do [ "$(geometry)" = "$1" ] && return 0; sleep 0.1; done
    echo "the window is $(geometry), not $1 ($2)" >&2
    kill "$player" 2>/dev/null
    exit 1
  }
  "$1" play --dir "$2" --loop --fullscreen &
  player=$!
  expect 1920x1080+0+0 "started with --fullscreen"
  xdotool search --name "^Relief\$" windowfocus --sync
  xdotool key F11
  expect 960x720+480+180 "back in the window"
  xdotool key F11
  expect 1920x1080+0+0 "fullscreen again"
  xdotool key F11
  expect 960x720+480+180 "in the window again"
  kill "$player"
  wait "$player" || true
' sh "$tool" "$sample"
