#!/usr/bin/env bash
# The R package's checks: builds the source package (scripts/r-package.sh), installs it into a
# temporary library, runs its testthat suite there, and runs R CMD check --no-manual on the
# tarball; fails on a failed test and on any ERROR or WARNING of the check (NOTEs are listed).
# Compiles through ccache when it is there, two jobs at once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tarball=$(bash "$root/scripts/r-package.sh" | tail -n 1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export MAKEFLAGS=-j2
# The same objects hit the cache from any temporary folder the package is unpacked in.
export CCACHE_NOHASHDIR=1
if command -v ccache > /dev/null; then
  printf 'CXX20 = ccache %s\n' "$(R CMD config CXX20)" > "$work/Makevars"
  export R_MAKEVARS_USER="$work/Makevars"
fi
mkdir "$work/library"
R CMD INSTALL --no-test-load --library="$work/library" "$tarball" > "$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }
(cd "$root/r/tests" && NOT_CRAN=true R_LIBS="$work/library" Rscript -e \
  'library(testthat); library(magest); test_dir("testthat", reporter = "summary", stop_on_failure = TRUE)')
(cd "$work" && R_LIBS="$work/library" _R_CHECK_FORCE_SUGGESTS_=false R CMD check --no-manual "$tarball") |
  tee "$work/check.log"
grep -E '^Status:' "$work/check.log" | grep -qvE 'ERROR|WARNING' || { echo "R CMD check: ERROR or WARNING" >&2; exit 1; }
grep -A3 'NOTE$' "$work/magest.Rcheck/00check.log" || true
