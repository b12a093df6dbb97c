#!/usr/bin/env bash
# Times whole recordings of the sample intro in every format with hyperfine,
# and sets each output's size beside a reference: `gifsicle -O3` of our GIFs
# (what an optimiser still saves), `img2webp -lossless` of our PNG frames with
# the WebP's own delays. With REFERENCE_TOOL set to another build's
# relief-tool, its recordings run in the same hyperfine run and their sizes
# stand beside ours.
#   bench/record_timing.sh            (after `make build`; BUILD_DIR, RUNS, REFERENCE_TOOL may be set)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
runs=${RUNS:-5}
tool="$build_dir/relief-tool"
reference=${REFERENCE_TOOL:-}
for program in hyperfine gifsicle img2webp; do
  if ! command -v "$program" >/dev/null; then
    echo "record_timing.sh needs $program (on Debian: apt-get install hyperfine gifsicle webp)" >&2
    exit 1
  fi
done
[ -x "$tool" ] || { echo "record_timing.sh: build first ($tool is missing)" >&2; exit 1; }
[ -z "$reference" ] || [ -x "$reference" ] || { echo "record_timing.sh: $reference is not a program" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# name, then the record arguments after --out's folder: "NAME|OUTPUT|ARGS"
recordings=(
  "GIF, scale 1|intro-1.gif|"
  "GIF, scale 2|intro-2.gif|--scale 2"
  "GIF, scale 3|intro-3.gif|--scale 3"
  "WebP, scale 1|intro-1.webp|"
  "WebP, scale 3|intro-3.webp|--scale 3"
  "PNG frames, scale 1|png-1/%04d.png|"
  "PNG frames, scale 3|png-3/%04d.png|--scale 3"
  "MP4, scale 4|intro-4.mp4|--scale 4"
)
commands=()
for recording in "${recordings[@]}"; do
  IFS='|' read -r name output arguments <<<"$recording"
  # shellcheck disable=SC2206
  extra=($arguments)
  commands+=(--command-name "$name" "$tool record --dir assets --force ${extra[*]} --out $out/new/$output")
  if [ -n "$reference" ] && [[ $output != *.webp ]]; then
    commands+=(--command-name "$name (reference)" "$reference record --dir assets --force ${extra[*]} --out $out/old/$output")
  fi
done
mkdir -p "$out/new/png-1" "$out/new/png-3" "$out/old/png-1" "$out/old/png-3"
hyperfine --shell=none --warmup 1 --runs "$runs" --export-markdown "$out/timing.md" "${commands[@]}"
echo
cat "$out/timing.md"

bytes() { cat "$@" | wc -c; }
# The WebP's delays: retrace i starts at i x 1796/125875 s, rounded to the millisecond.
webp_reference() {
  local frames=("$1"/*.png) arguments=() i
  for ((i = 0; i < ${#frames[@]}; i++)); do
    local start=$(((2000 * i * 1796 + 125875) / 251750)) next=$(((2000 * (i + 1) * 1796 + 125875) / 251750))
    arguments+=(-d $((next - start)) "${frames[i]}")
  done
  img2webp -lossless -loop 0 "${arguments[@]}" -o "$2" >/dev/null 2>&1
}
echo
echo "| output | bytes | reference build | optimiser's reference | ours ÷ optimiser's |"
echo "|---|---|---|---|---|"
for scale in 1 2 3; do
  file=intro-$scale.gif
  gifsicle -O3 "$out/new/$file" -o "$out/optimised.gif" 2>/dev/null
  old=$([ -n "$reference" ] && bytes "$out/old/$file" || echo "-")
  echo "| $file | $(bytes "$out/new/$file") | $old | $(bytes "$out/optimised.gif") (gifsicle -O3) |" \
       "$(awk -v a="$(bytes "$out/new/$file")" -v b="$(bytes "$out/optimised.gif")" 'BEGIN { printf "%.3f", a / b }') |"
done
for scale in 1 3; do
  file=intro-$scale.webp
  webp_reference "$out/new/png-$scale" "$out/reference.webp"
  echo "| $file | $(bytes "$out/new/$file") | - | $(bytes "$out/reference.webp") (img2webp -lossless) |" \
       "$(awk -v a="$(bytes "$out/new/$file")" -v b="$(bytes "$out/reference.webp")" 'BEGIN { printf "%.3f", a / b }') |"
done
for scale in 1 3; do
  old=$([ -n "$reference" ] && bytes "$out"/old/png-$scale/*.png || echo "-")
  echo "| 412 PNG frames, scale $scale | $(bytes "$out"/new/png-$scale/*.png) | $old | - | - |"
done
old=$([ -n "$reference" ] && bytes "$out/old/intro-4.mp4" || echo "-")
echo "| intro-4.mp4 | $(bytes "$out/new/intro-4.mp4") | $old | - | - |"
