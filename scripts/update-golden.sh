#!/bin/sh
# Rewrites the golden trace of the sample logo after a deliberate change to the
# intro or to the sample. Run from the top of the tree after building.
set -eu
build_dir=${1:-build}
cd assets
"../$build_dir/relief-tool" trace > ../tests/golden/sample.trace
echo "tests/golden/sample.trace: $(wc -l < ../tests/golden/sample.trace) frames"
