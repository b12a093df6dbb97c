#!/usr/bin/env bash
# Times whole runs of the intro in a window against the window host's targets:
# relief-tool play under Xvfb (1920 x 1080, so a 960 x 720 window), a bare SDL2
# loop presenting 412 frames of 320 x 200 at 70 Hz in a window of that size, and
# relief-tool play on SDL's "dummy" driver (the intro and its waits, nothing
# presented). Prints the median of RUNS runs of each.
#   bench/window_timing.sh            (after `make build`; BUILD_DIR and RUNS may be set)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
runs=${RUNS:-7}
tool="$build_dir/relief-tool"
probe="$build_dir/bench/window_timing_probe"
bare="$build_dir/bench/bare_sdl_loop"
for program in "$tool" "$probe" "$bare"; do
  [ -x "$program" ] || { echo "window_timing.sh: build first ($program is missing)" >&2; exit 1; }
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$tool" trace --dir assets >"$out/trace"

# Whether a run's timing log shows the trace's frames, retrace by retrace.
frames_equal() {
  if awk '$1 == "retrace" { print $2, $5, $6 }' "$1" | cmp -s - "$out/trace"; then echo 1; else echo 0; fi
}

# One run of NAME: the probe with "$@" as its command line, its "name value"
# lines appended to $out/NAME.txt. The previous run's log is removed first, so
# that every run writes its own and none can pass another's off as its own; a
# run that fails stops the script rather than enter the medians.
measure() {
  local name=$1
  shift
  rm -f "$out/$name.log"
  "$@" >"$out/$name.run"
  cat "$out/$name.run" >>"$out/$name.txt"
  local code
  code=$(awk '$1 == "exit_code" { print $2 }' "$out/$name.run")
  [ "$code" = 0 ] || { echo "window_timing.sh: a run of '$name' failed (exit code $code)" >&2; exit 1; }
  [ "$name" = bare ] || echo "frames_equal_trace $(frames_equal "$out/$name.log")" >>"$out/$name.txt"
}
# The Xvfb runs each on an X server of their own, started before the probe's clock.
for _ in $(seq "$runs"); do
  measure xvfb scripts/with-xvfb.sh "$probe" "$out/xvfb.log" "$tool" play --dir assets --timing-log "$out/xvfb.log"
  measure bare scripts/with-xvfb.sh "$probe" "$out/bare.log" "$bare" 960 720 "$out/bare.log"
  SDL_VIDEODRIVER=dummy measure dummy "$probe" "$out/dummy.log" "$tool" play --dir assets --timing-log "$out/dummy.log"
done

# The median of one figure over the runs.
median() {
  awk -v key="$1" '$1 == key { print $2 }' "$out/$2.txt" | sort -g |
    awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else print v[int((NR + 1) / 2)] }'
}
row() { printf '| %s | %s | %s | %s |\n' "$1" "$(median "$2" xvfb)" "$(median "$2" bare)" "$(median "$2" dummy)"; }

echo "Medians of $runs runs (relief-tool play under Xvfb, the bare SDL2 loop under Xvfb, play on the dummy driver):"
echo
echo "| figure | play, Xvfb | bare loop, Xvfb | play, dummy |"
echo "|---|---|---|---|"
row "wall time, s" wall_s
row "CPU (user + sys), s" cpu_s
row "frames presented" presents
row "startup to first present, s" first_present_s
row "startup to first intro frame shown, s" first_retrace_present_s
row "startup to the intro's power-on, s" startup_s
row "retrace starts" retraces
row "frames equal to relief-tool trace (1: all)" frames_equal_trace
row "intro run (power-on to endProgram), s" run_s
row "intro run against 412 retraces (5.8784 s), %" run_vs_ideal_percent
row "end of the intro to exit, s" teardown_s
row "retrace-start error, median, ms" retrace_error_median_ms
row "retrace-start error, 99th percentile, ms" retrace_error_p99_ms
row "retrace-start error, largest, ms" retrace_error_max_ms
echo
echo "Targets: 412 retraces whose frames equal the trace's; intro run within 1 % of 412 retraces, also under"
echo "stress-ng --cpu \$(nproc); CPU under Xvfb no more than the bare loop's; first present no later than 1.1 x the"
echo "bare loop's."
