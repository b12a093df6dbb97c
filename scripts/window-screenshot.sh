#!/bin/sh
# Remakes docs/window.png: the sample playing in relief's window on a virtual
# display, caught during the fade's hold (about three seconds in).
#   scripts/window-screenshot.sh      (after `make build`; BUILD_DIR may be set)
set -eu
cd "$(dirname "$0")/.."
tool="${BUILD_DIR:-build}/relief-tool"
[ -x "$tool" ] || { echo "window-screenshot.sh: build first ($tool is missing)" >&2; exit 1; }
command -v import >/dev/null || { echo "window-screenshot.sh needs ImageMagick (apt-get install imagemagick)" >&2; exit 1; }
# shellcheck disable=SC2016
scripts/with-xvfb.sh sh -c '"$1" play --dir assets & sleep 3; import -window Relief docs/window.png; wait' sh "$tool"
echo "docs/window.png: $(identify -format '%w x %h' docs/window.png)"
