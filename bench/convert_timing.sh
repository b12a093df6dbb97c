#!/usr/bin/env bash
# Times relief-tool convert on a 6000 x 4000 picture (target: under 1.5 s with
# shaping on), each --relief side by side with --relief none, with hyperfine.
# The picture is drawn by ffmpeg's Mandelbrot source with grain added, as a JPEG.
#   bench/convert_timing.sh            (after `make build`; BUILD_DIR and RUNS may be set)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
runs=${RUNS:-5}
tool="$build_dir/relief-tool"
for program in hyperfine ffmpeg; do
  command -v "$program" >/dev/null || { echo "convert_timing.sh needs $program (apt-get install $program)" >&2; exit 1; }
done
[ -x "$tool" ] || { echo "convert_timing.sh: build first ($tool is missing)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ffmpeg -loglevel error -f lavfi -i "mandelbrot=size=6000x4000:maxiter=200,noise=alls=12:allf=u" -frames:v 1 \
  -q:v 3 "$work/big.jpg"
mkdir "$work/out"
hyperfine --shell=none --warmup 1 --runs "$runs" --export-markdown "$work/timing.md" \
  --command-name "relief none" "$tool convert $work/big.jpg --out-dir $work/out --force --relief none" \
  --command-name "relief auto (the default)" "$tool convert $work/big.jpg --out-dir $work/out --force" \
  --command-name "relief bevel" "$tool convert $work/big.jpg --out-dir $work/out --force --relief bevel" \
  --command-name "relief soft" "$tool convert $work/big.jpg --out-dir $work/out --force --relief soft" \
  --command-name "relief bevel --relief-width 24" \
  "$tool convert $work/big.jpg --out-dir $work/out --force --relief bevel --relief-width 24"
echo
cat "$work/timing.md"
"$tool" convert "$work/big.jpg" --out-dir "$work/out" --force | grep '^relief:'
