#!/usr/bin/env bash
# Installs a built tree (default build/) into a temporary prefix and checks the installation as a
# user meets it: the installed magest-batch answers --version and draws a PNG with the picture
# module found from its own folder (no library path set), the desktop entry passes
# desktop-file-validate without an error, warning or hint, the manual pages format without warnings, and the icons, README and
# examples are in place.
set -euo pipefail
build=$(realpath "${1:-build}")
source_dir=$(realpath "$(dirname "$0")/..")
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
unset LD_LIBRARY_PATH

fail() {
  echo "check-install: $*" >&2
  exit 1
}

for program in magest magest-batch magest-study; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
done
"$prefix/bin/magest-batch" --version | grep -q '^magest-batch ' || fail "magest-batch --version names no program"
"$prefix/bin/magest" --version | grep -q '^magest ' || fail "magest --version names no program"

"$prefix/bin/magest-batch" --graph "$prefix/graph.png" "$source_dir/examples/six-points.csv" >/dev/null
head -c 8 "$prefix/graph.png" | od -An -c | grep -q 'P   N   G' || fail "magest-batch --graph wrote no PNG"

# Hints count too (two main categories, which list the program twice in the menu, give one).
said=$(desktop-file-validate "$prefix/share/applications/magest.desktop") || fail "the desktop entry: $said"
[ -z "$said" ] || fail "the desktop entry: $said"

for program in magest magest-batch magest-study; do
  page="$prefix/share/man/man1/$program.1"
  [ -f "$page" ] || fail "man1/$program.1 is not installed"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$program.1: $warnings"
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" | grep -q -- '--help' || fail "$program.1 names no --help"
done

for file in icons/hicolor/scalable/apps/magest.svg icons/hicolor/48x48/apps/magest.png \
  icons/hicolor/256x256/apps/magest.png doc/magest/README.md doc/magest/examples/six-points.csv; do
  [ -f "$prefix/share/$file" ] || fail "share/$file is not installed"
done
echo "check-install: installation under a temporary prefix works"
