#!/bin/sh
# make install and make uninstall as a user meets them: a prefix with a space
# installs; a prefix holding shell syntax is a name, never a command; and
# uninstall removes only what is under the prefix it installed to, however
# the manifest was changed meanwhile. The build folder's own install record
# is put back afterwards.
#   tests/install_test.sh SOURCE_DIR BUILD_DIR
set -eu
source_dir=$(realpath "$1")
build_dir=$(realpath "$2")
work=$(mktemp -d)
saved="$work/saved"
mkdir "$saved"
for record in install_manifest.txt install_prefix.txt; do
  [ ! -e "$build_dir/$record" ] || cp -p "$build_dir/$record" "$saved/"
done
restore() {
  for record in install_manifest.txt install_prefix.txt; do
    rm -f "$build_dir/$record"
    [ ! -e "$saved/$record" ] || cp -p "$saved/$record" "$build_dir/"
  done
  rm -rf "$work"
}
trap restore EXIT
fail() { echo "install_test.sh: $*" >&2; exit 1; }
run_make() { make -C "$source_dir" --no-print-directory BUILD_DIR="$build_dir" INSTALL_PAGE=no "$@"; }

# A prefix with a space.
prefix="$work/with space/p"
run_make install PREFIX="$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "a prefix with a space did not install"; }
[ -x "$prefix/bin/relief-tool" ] || fail "no relief-tool in '$prefix/bin'"

# Shell syntax in the prefix: a folder of that name, and no command run.
odd="$work/p;echo INJECTED"
run_make install PREFIX="$odd" >"$work/odd.log" 2>&1 || { cat "$work/odd.log"; fail "the odd prefix did not install"; }
! grep -qx INJECTED "$work/odd.log" || fail "the prefix ran as a command"
[ -x "$odd/bin/relief-tool" ] || fail "no relief-tool in '$odd/bin'"

# Uninstall keeps a decoy the manifest names outside the prefix, and one that leads out of it.
echo mine >"$work/decoy"
mkdir "$work/with space/elsewhere"
echo mine >"$work/with space/elsewhere/decoy"
run_make install PREFIX="$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "the reinstall failed"; }
printf '\n%s\n%s\n' "$work/decoy" "$prefix/../elsewhere/decoy" >>"$build_dir/install_manifest.txt"
run_make uninstall >"$work/uninstall.log" 2>&1 || { cat "$work/uninstall.log"; fail "uninstall failed"; }
[ -e "$work/decoy" ] || fail "uninstall removed a file outside the prefix"
[ -e "$work/with space/elsewhere/decoy" ] || fail "uninstall followed .. out of the prefix"
grep -q "kept $work/decoy: it is not under" "$work/uninstall.log" || { cat "$work/uninstall.log"; fail "the kept decoy is not named"; }
[ ! -e "$prefix/bin/relief-tool" ] || fail "uninstall left relief-tool"
left=$(find "$prefix" -type f | head -1)
[ -z "$left" ] || fail "uninstall left $left"
echo "install_test.sh: passed"
