#!/usr/bin/env bash
# Makes the pictures in docs/ that show the gallery, all with relief-tool:
# docs/samples/NAME.png, the storyboard of each sample in assets/samples/, and
# the README's before/after pair: the "MODE 13" source converted with
# --relief none and with the defaults, sweep frame 26 of each, and the
# default's preview.
#   scripts/gallery-pictures.sh [RELIEF_TOOL]   (default build/relief-tool)
set -euo pipefail
cd "$(dirname "$0")/.."
tool=${1:-build/relief-tool}
mkdir -p docs/samples
for sample in assets/samples/*/; do
  name=$(basename "$sample")
  rm -f "docs/samples/$name.png"
  "$tool" storyboard --dir "$sample" --out "docs/samples/$name.png"
  echo "wrote docs/samples/$name.png"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source=assets/samples/mode13/source.png
ramp='black,#061c2a@70,#147888@150,#8ae4dc@215,white'
mkdir "$work/before" "$work/after"
"$tool" convert "$source" --out-dir "$work/before" --ramp "$ramp" --relief none >/dev/null
"$tool" convert "$source" --out-dir "$work/after" --ramp "$ramp" >/dev/null
rm -f docs/relief-before.png docs/relief-after.png docs/relief-preview.png
"$tool" screenshot --dir "$work/before" --at 26 --out docs/relief-before.png
"$tool" screenshot --dir "$work/after" --at 26 --out docs/relief-after.png
"$tool" preview --dir "$work/after" --out docs/relief-preview.png
echo "wrote docs/relief-before.png, docs/relief-after.png and docs/relief-preview.png"
