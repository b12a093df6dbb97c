#!/usr/bin/env bash
# Makes docs/samples/NAME.png, the storyboard of each sample in assets/samples/.
#   scripts/gallery-storyboards.sh [RELIEF_TOOL]   (default build/relief-tool)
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
