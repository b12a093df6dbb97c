#!/bin/sh
# Esc and q end relief-tool play, in the window and fullscreen, even with
# --loop, and Ctrl-C in the window ends it with 130; the intro itself,
# relief, reads no keys and plays on through them.
#   tests/play_stop_keys_test.sh RELIEF_TOOL RELIEF SAMPLE_DIR
# Exits 77 (skipped) without Xvfb or xdotool.
set -eu
for program in Xvfb xdotool; do
  command -v "$program" >/dev/null || { echo "play_stop_keys_test.sh: skipped: no $program" >&2; exit 77; }
done
# Under the sanitizers: a library that SDL loads and unloads itself keeps 128
# bytes once the window has taken a key, and LeakSanitizer cannot name an
# unloaded library to suppress it. This test is about keys; the window tests
# that send none keep the leak check.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# shellcheck disable=SC2016
exec "$(dirname "$0")/../scripts/with-xvfb.sh" sh -eu -c '
  tool=$1 intro=$2 sample=$3
  # True when process $1 ends within $2 tenths of a second.
  ends_within() {
    for _ in $(seq "$2"); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
    return 1
  }
  # Sends key $2 to the window of process $1 until it ends, for up to 10 s: a
  # key sent before the window reads its events is lost on a loaded machine.
  press_until_ended() {
    for _ in $(seq 20); do
      xdotool search --name "^Relief\$" windowfocus --sync key "$2" >/dev/null 2>&1 || true
      ends_within "$1" 5 && return 0
    done
    return 1
  }
  for key in Escape q; do
    for mode in "" --fullscreen; do
      "$tool" play --dir "$sample" --loop $mode &
      player=$!
      if ! press_until_ended "$player" "$key"; then
        kill "$player"; echo "play --loop $mode went on after $key" >&2; exit 1
      fi
      wait "$player" || { echo "play --loop $mode ended by $key with exit code $?" >&2; exit 1; }
    done
  done
  "$tool" play --dir "$sample" --loop &
  player=$!
  if ! press_until_ended "$player" ctrl+c; then
    kill "$player"; echo "play --loop went on after Ctrl-C" >&2; exit 1
  fi
  status=0
  wait "$player" || status=$?
  [ "$status" -eq 130 ] || { echo "play --loop ended by Ctrl-C with exit code $status, not 130" >&2; exit 1; }
  (cd "$sample" && exec "$intro") &
  player=$!
  # The intro itself plays on through Esc: a few sent over 2 s leave it running.
  for _ in $(seq 50); do xdotool search --name "^Relief\$" >/dev/null 2>&1 && break; sleep 0.1; done
  for _ in 1 2 3 4; do
    xdotool search --name "^Relief\$" windowfocus --sync key Escape >/dev/null 2>&1 || true
    if ends_within "$player" 5; then echo "relief ended on Esc: the intro reads no keys" >&2; exit 1; fi
  done
  kill "$player"
  wait "$player" || true
' sh "$@"
