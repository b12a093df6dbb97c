#!/usr/bin/env bash
# Times relief-tool convert on a 6000 x 4000 JPEG, each --relief side by side
# with --relief none and with ImageMagick told the size it needs
# (-define jpeg:size=640x400; target: at most 1.5 times its time), with
# hyperfine, and the memory of each with /usr/bin/time when it is there.
# The picture is drawn by ffmpeg's Mandelbrot source with grain added.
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
reference=()
if command -v convert >/dev/null; then
  reference=(--command-name "ImageMagick, -define jpeg:size=640x400"
    "convert -define jpeg:size=640x400 $work/big.jpg -resize 320x200 $work/reference.png")
fi
hyperfine --shell=none --warmup 1 --runs "$runs" --export-markdown "$work/timing.md" "${reference[@]}" \
  --command-name "relief none" "$tool convert $work/big.jpg --out-dir $work/out --force --relief none" \
  --command-name "relief auto (the default)" "$tool convert $work/big.jpg --out-dir $work/out --force" \
  --command-name "relief bevel" "$tool convert $work/big.jpg --out-dir $work/out --force --relief bevel" \
  --command-name "relief soft" "$tool convert $work/big.jpg --out-dir $work/out --force --relief soft" \
  --command-name "relief bevel --relief-width 24" \
  "$tool convert $work/big.jpg --out-dir $work/out --force --relief bevel --relief-width 24"
echo
cat "$work/timing.md"
if [ -x /usr/bin/time ]; then
  /usr/bin/time -f "relief-tool convert: %M KB at most" "$tool" convert "$work/big.jpg" --out-dir "$work/out" --force \
    >/dev/null
  if [ ${#reference[@]} -gt 0 ]; then
    /usr/bin/time -f "ImageMagick: %M KB at most" convert -define jpeg:size=640x400 "$work/big.jpg" -resize 320x200 \
      "$work/reference.png"
  fi
fi
"$tool" convert "$work/big.jpg" --out-dir "$work/out" --force | grep '^relief:'
