#!/bin/sh
# Esc and q end relief-tool play, in the window and fullscreen, even with
# --loop; the intro itself, relief, reads no keys and plays on through them.
#   tests/play_stop_keys_test.sh RELIEF_TOOL RELIEF SAMPLE_DIR
# Exits 77 (skipped) without Xvfb or xdotool.
set -eu
for program in Xvfb xdotool; do
  command -v "$program" >/dev/null || { echo "play_stop_keys_test.sh: skipped: no $program" >&2; exit 77; }
done
# shellcheck disable=SC2016
exec "$(dirname "$0")/../scripts/with-xvfb.sh" sh -eu -c '
  tool=$1 intro=$2 sample=$3
  # Waits up to 5 s for the window, then sends it key $1.
  press() {
    for _ in $(seq 50); do xdotool search --name "^Relief\$" >/dev/null 2>&1 && break; sleep 0.1; done
    xdotool search --name "^Relief\$" windowfocus --sync key "$1"
  }
  # True when process $1 ends within $2 tenths of a second.
  ends_within() {
    for _ in $(seq "$2"); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
    return 1
  }
  for key in Escape q; do
    for mode in "" --fullscreen; do
      "$tool" play --dir "$sample" --loop $mode &
      player=$!
      press "$key"
      if ! ends_within "$player" 30; then
        kill "$player"; echo "play --loop $mode went on after $key" >&2; exit 1
      fi
      wait "$player" || { echo "play --loop $mode ended by $key with exit code $?" >&2; exit 1; }
    done
  done
  (cd "$sample" && exec "$intro") &
  player=$!
  press Escape
  if ends_within "$player" 20; then echo "relief ended on Esc: the intro reads no keys" >&2; exit 1; fi
  kill "$player"
  wait "$player" || true
' sh "$@"
