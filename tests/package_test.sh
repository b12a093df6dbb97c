#!/bin/sh
# The Debian package as a user meets it: apt-get installs it with what it
# depends on, the installed relief-tool plays the golden trace from the
# installed sample, says where the samples are and exports a site with the
# installed page; removing the package leaves none of its files behind.
# Needs root (it installs the package for real).
#   tests/package_test.sh PACKAGE.deb GOLDEN_TRACE
set -eu
package=$(realpath "$1")
golden=$(realpath "$2")
[ "$(id -u)" -eq 0 ] || { echo "package_test.sh: skipped: installing a package needs root" >&2; exit 77; }
work=$(mktemp -d)
installed=""
# A failing check still takes the package off the machine again.
trap '[ -z "$installed" ] || apt-get remove --purge -y -q relief >/dev/null 2>&1; rm -rf "$work"' EXIT

dpkg-deb --fsys-tarfile "$package" | tar -t | sed -e 's|^\./|/|' -e 's|/$||' | grep -v '^/*$' >"$work/paths"
DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$package" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }
installed=yes

relief-tool trace --dir /usr/share/relief >"$work/trace"
cmp "$work/trace" "$golden"
relief-tool --help | grep -q '/usr/share/relief' || { echo "relief-tool --help does not say where the samples are" >&2; exit 1; }
zcat /usr/share/man/man1/relief-tool.1.gz | grep -q '/usr/share/relief' ||
  { echo "relief-tool(1) does not say where the samples are" >&2; exit 1; }
relief-tool web --dir /usr/share/relief/samples/emblem --out "$work/site"
for file in index.html relief.js relief-page.js relief-page.wasm logo.bin logo.pal; do
  [ -s "$work/site/$file" ] || { echo "the exported site has no $file" >&2; exit 1; }
done
cmp "$work/site/logo.bin" /usr/share/relief/samples/emblem/logo.bin
# Completion where each shell looks, bash's as bash-completion loads it.
for file in /usr/share/bash-completion/completions/relief-tool /usr/share/zsh/vendor-completions/_relief-tool \
  /usr/share/fish/vendor_completions.d/relief-tool.fish; do
  [ -s "$file" ] || { echo "the package has no $file" >&2; exit 1; }
done
bash -c '. /usr/share/bash-completion/completions/relief-tool; COMP_WORDS=(relief-tool rec); COMP_CWORD=1; _relief_tool
         [ "${COMPREPLY[*]}" = record ]' || { echo "bash does not complete relief-tool from the package" >&2; exit 1; }

DEBIAN_FRONTEND=noninteractive apt-get remove -y -q relief >"$work/remove.log" 2>&1 ||
  { cat "$work/remove.log"; exit 1; }
installed=""
left=""
while IFS= read -r path; do
  case "$path" in
    */relief* | */relief-*) [ -e "$path" ] && left="$left $path" ;;
    *) [ -f "$path" ] && left="$left $path" ;;
  esac
done <"$work/paths"
[ -z "$left" ] || { echo "removing the package left:$left" >&2; exit 1; }
echo "package_test.sh: installed, traced, exported and removed $(basename "$package")"
