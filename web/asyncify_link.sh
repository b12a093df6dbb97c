#!/bin/sh
# The page's link, run by the build in place of the link command it is given
# ("$@"): it fails when the Asyncify list names a function that the program
# does not have. A renamed function would otherwise stay uninstrumented, the
# link would only warn, and the page would die at its first sleep.
set -u
messages=$(mktemp)
trap 'rm -f "$messages"' EXIT
"$@" 2>"$messages"
status=$?
cat "$messages" >&2
if [ "$status" -eq 0 ] && grep -q 'Asyncify onlylist contained a non-matching pattern' "$messages"; then
  echo "error: the Asyncify list in web/CMakeLists.txt names a function that the page does not have" \
    "(renamed, or inlined into its caller): change the list to match" >&2
  exit 1
fi
exit "$status"
