#!/bin/sh
# Runs a command on a fresh virtual X display (Xvfb, 1920 x 1080), then stops it:
#   scripts/with-xvfb.sh COMMAND [ARGUMENTS...]
# XVFB_DISPLAY=N takes display :N; otherwise Xvfb picks a free one itself, so
# that runs side by side never share one.
set -eu
command -v Xvfb >/dev/null || { echo "with-xvfb.sh needs Xvfb (on Debian: apt-get install xvfb)" >&2; exit 1; }
ready=$(mktemp)
trap 'rm -f "$ready"' EXIT
# Xvfb writes its display number to descriptor 3 once it takes clients. It
# never resets when its last client leaves (-noreset): a program that starts
# just as another ended would otherwise find no display during the reset.
if [ -n "${XVFB_DISPLAY:-}" ]; then
  Xvfb ":$XVFB_DISPLAY" -displayfd 3 -noreset -screen 0 1920x1080x24 -nolisten tcp 3>"$ready" >/dev/null 2>&1 &
else
  Xvfb -displayfd 3 -noreset -screen 0 1920x1080x24 -nolisten tcp 3>"$ready" >/dev/null 2>&1 &
fi
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$ready"' EXIT
for _ in $(seq 100); do
  [ -s "$ready" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.05
done
display=$(head -n 1 "$ready")
[ -n "$display" ] || { echo "with-xvfb.sh: Xvfb did not start" >&2; exit 1; }
DISPLAY=":$display" WAYLAND_DISPLAY="" "$@"
