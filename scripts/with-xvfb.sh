#!/bin/sh
# Runs a command on a fresh virtual X display (Xvfb, 1920 x 1080), then stops it:
#   scripts/with-xvfb.sh COMMAND [ARGUMENTS...]
# XVFB_DISPLAY=N takes display :N instead of the first free one.
set -eu
command -v Xvfb >/dev/null || { echo "with-xvfb.sh needs Xvfb (on Debian: apt-get install xvfb)" >&2; exit 1; }
display=${XVFB_DISPLAY:-}
[ -n "$display" ] || for number in $(seq 90 199); do
  if [ ! -e "/tmp/.X$number-lock" ] && [ ! -e "/tmp/.X11-unix/X$number" ]; then display=$number; break; fi
done
[ -n "$display" ] || { echo "with-xvfb.sh: no free X display number" >&2; exit 1; }
Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.05
done
[ -e "/tmp/.X11-unix/X$display" ] || { echo "with-xvfb.sh: Xvfb did not start" >&2; exit 1; }
DISPLAY=":$display" WAYLAND_DISPLAY="" "$@"
