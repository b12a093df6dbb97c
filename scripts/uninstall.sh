#!/bin/sh
# Removes what the last `make install` wrote, as its install manifests list it
# (the programs' and, where it was installed, the page's), and then the
# folders of Relief's own that are left empty. Only paths under the prefix
# it installed to (PREFIX_RECORD holds it) are removed: a path the manifest
# names elsewhere, or one that leads out of the prefix, is named and kept.
#   scripts/uninstall.sh PREFIX_RECORD MANIFEST...
set -eu
record=$1
shift
found=0
for manifest in "$@"; do [ -f "$manifest" ] && found=1; done
if [ "$found" = 0 ]; then
  echo "nothing to uninstall: no install manifest in $* (make install writes them)"
  exit 0
fi
if [ ! -s "$record" ]; then
  echo "uninstall: $record does not say where make install installed to, so nothing is removed; install again, then uninstall" >&2
  exit 1
fi
IFS= read -r prefix <"$record" || true
prefix=$(realpath -m -- "$prefix")
case "$prefix" in
  /*) ;;
  *) echo "uninstall: $record names no prefix ($prefix), so nothing is removed" >&2; exit 1 ;;
esac
[ "$prefix" != / ] || { echo "uninstall: the prefix is /, so nothing is removed" >&2; exit 1; }

# Whether $1 is under the prefix, where it really is (its folder's links followed).
under_prefix() {
  case "$1" in "$prefix"/*) ;; *) return 1 ;; esac
  case "$1" in */../* | */./* | */.. | */.) return 1 ;; esac
  folder=$(cd -P -- "$(dirname -- "$1")" 2>/dev/null && pwd -P) || return 1
  real_prefix=$(cd -P -- "$prefix" 2>/dev/null && pwd -P) || return 1
  case "$folder/" in "$real_prefix"/*) return 0 ;; *) return 1 ;; esac
}

for manifest in "$@"; do
  [ -f "$manifest" ] || continue
  while IFS= read -r file || [ -n "$file" ]; do
    [ -n "$file" ] || continue
    [ -e "$file" ] || [ -L "$file" ] || continue
    if under_prefix "$file"; then
      rm -f -- "$file" && echo "removed $file"
    else
      echo "kept $file: it is not under $prefix, where make install installed to" >&2
    fi
  done <"$manifest"
  # The folders the install made for Relief alone (share/relief, lib/relief,
  # share/doc/relief and those inside them), deepest first.
  tr '\n' '\0' <"$manifest" | xargs -0 -r -n1 dirname | sort -u -r | while IFS= read -r folder; do
    case "$folder" in */../* | */..) continue ;; esac
    while case "$folder" in "$prefix"/*/relief | "$prefix"/*/relief/*) true ;; *) false ;; esac; do
      rmdir -- "$folder" 2>/dev/null || break
      folder=$(dirname -- "$folder")
    done
  done
  rm -f -- "$manifest"
done
rm -f -- "$record"
