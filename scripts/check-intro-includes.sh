#!/bin/sh
# The intro's own logic sees nothing of the machine beyond its narrow
# interfaces: every include under intro/ is another intro header, a header of
# platform/interfaces/, or a standard header that reaches no file, clock,
# thread, signal or terminal. Prints each include that is not, and fails.
#   scripts/check-intro-includes.sh [TREE]
set -eu
tree=${1:-$(dirname "$0")/..}
cd "$tree"

allowed_standard='algorithm|array|bit|cassert|climits|cmath|compare|concepts|cstddef|cstdint|cstdlib|cstring|functional|initializer_list|iterator|limits|memory|numeric|optional|span|string|string_view|tuple|type_traits|utility|variant|vector'

status=0
includes=$(mktemp)
trap 'rm -f "$includes"' EXIT
# Every include directive, however spaced: file:line:directive.
grep -rnE '^[[:space:]]*#[[:space:]]*include' intro/ >"$includes" || true
while IFS= read -r found; do
  directive=${found#*:*:}
  name=$(printf '%s\n' "$directive" | sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*(["<][^">]*[">]).*/\1/p')
  case "$name" in
    \"intro/*\" | \"platform/interfaces/*\")
      path=${name#\"}
      path=${path%\"}
      case "$path" in *..*) ;; *) [ -f "$path" ] && continue ;; esac ;;
    \<*\>)
      header=${name#<}
      header=${header%>}
      printf '%s\n' "$header" | grep -qxE "$allowed_standard" && continue ;;
  esac
  echo "intro/ may include only intro/, platform/interfaces/ and pure standard headers: $found" >&2
  status=1
done <"$includes"
exit $status
