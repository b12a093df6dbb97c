#!/bin/sh
# Removes what the last `make install` wrote, as its install_manifest.txt lists
# it, and then the folders of Relief's own that are left empty.
#   scripts/uninstall.sh BUILD_DIR/install_manifest.txt
set -eu
manifest=$1
[ -f "$manifest" ] || { echo "nothing to uninstall: $manifest is missing (make install writes it)"; exit 0; }
while IFS= read -r file || [ -n "$file" ]; do
  [ -n "$file" ] || continue
  if [ -e "$file" ] || [ -L "$file" ]; then rm -f -- "$file" && echo "removed $file"; fi
done <"$manifest"
# The folders the install made for Relief alone (share/relief, lib/relief,
# share/doc/relief and those inside them), deepest first.
tr '\n' '\0' <"$manifest" | xargs -0 -r -n1 dirname | sort -u -r | while IFS= read -r folder; do
  while case "$folder" in */relief | */relief/*) true ;; *) false ;; esac; do
    rmdir -- "$folder" 2>/dev/null || break
    folder=$(dirname -- "$folder")
  done
done
rm -f -- "$manifest"
