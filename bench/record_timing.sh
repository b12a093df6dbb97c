#!/usr/bin/env bash
# Times whole recordings of the sample intro (GIF at scale 3, MP4 at scale 4;
# targets: under 3 s and under 5 s) with hyperfine, and prints the output sizes.
#   bench/record_timing.sh            (after `make build`; BUILD_DIR and RUNS may be set)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
runs=${RUNS:-5}
tool="$build_dir/relief-tool"
if ! command -v hyperfine >/dev/null; then
  echo "record_timing.sh needs hyperfine (on Debian: apt-get install hyperfine)" >&2
  exit 1
fi
[ -x "$tool" ] || { echo "record_timing.sh: build first ($tool is missing)" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

hyperfine --shell=none --warmup 1 --runs "$runs" --export-markdown "$out/timing.md" \
  --command-name "GIF, scale 3" "$tool record --dir assets --scale 3 --out $out/intro-3.gif" \
  --command-name "MP4, scale 4" "$tool record --dir assets --scale 4 --out $out/intro-4.mp4" \
  --command-name "GIF, scale 1 (as in docs/)" "$tool record --dir assets --out $out/intro-1.gif" \
  --command-name "PNG frames, scale 1" "$tool record --dir assets --out $out/%04d.png"
echo
cat "$out/timing.md"
echo
echo "| output | bytes |"
echo "|---|---|"
for file in intro-3.gif intro-4.mp4 intro-1.gif; do
  echo "| $file | $(stat -c %s "$out/$file") |"
done
echo "| 412 PNG frames | $(cat "$out"/*.png | wc -c) |"
