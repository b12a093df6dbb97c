#!/bin/sh
# Removes what the last `make install` wrote, as its install manifests list it
# (the programs' and, where it was installed, the page's), and then the
# folders of Relief's own that are left empty.
#   scripts/uninstall.sh MANIFEST...
set -eu
found=0
for manifest in "$@"; do
  [ -f "$manifest" ] || continue
  found=1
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
done
[ "$found" = 1 ] || echo "nothing to uninstall: no install manifest in $* (make install writes them)"
