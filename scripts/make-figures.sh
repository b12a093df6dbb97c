#!/bin/sh
# Remakes the README's pictures and prints the figures that the docs quote:
#   docs/storyboard.png, docs/intro.gif   the sample, by relief-tool storyboard and record
#   the GIF's frames and delays           (docs/design.md, Recording)
#   retraces per --machine model          (docs/timing.md, Slower PCs)
# docs/window.png comes from scripts/window-screenshot.sh, the gallery's pictures from
# scripts/gallery-pictures.sh, the timing tables from bench/*.sh.
#   scripts/make-figures.sh      (after `make build`; BUILD_DIR may be set)
set -eu
cd "$(dirname "$0")/.."
tool="${BUILD_DIR:-build}/relief-tool"
[ -x "$tool" ] || { echo "make-figures.sh: build first ($tool is missing)" >&2; exit 1; }
command -v identify >/dev/null || { echo "make-figures.sh needs ImageMagick (apt-get install imagemagick)" >&2; exit 1; }

# Outputs are replaced only when asked; removing them first works with every version of the tool.
rm -f docs/storyboard.png docs/intro.gif
"$tool" storyboard --dir assets --out docs/storyboard.png
"$tool" record --dir assets --out docs/intro.gif

echo "docs/intro.gif: $(identify docs/intro.gif | wc -l) frames; delays in cs (count, delay):"
identify -format '%T\n' docs/intro.gif | sort -n | uniq -c
echo "total: $(identify -format '%T\n' docs/intro.gif | awk '{ s += $1 } END { print s }') cs"
echo
echo "retraces per machine model on the sample:"
for model in $("$tool" machines | awk 'NR > 1 && $1 != "or" { print $1 }'); do
  echo "  $model $("$tool" trace --dir assets --machine "$model" | wc -l)"
done
