#!/usr/bin/env bash
# Builds the R package's source tarball, build/r/magest_VERSION.tar.gz: the package in r/ with
# the core's sources (platform, numerics, analysis, tables, study, graph, results; no Qt, no
# command line, no windows) copied into its src/ in their folders, the object list and the
# version written for them, Rcpp's glue generated, and R CMD build run on the result.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build/r
pkg=$out/magest
# The layers below results/ that the package compiles (results/ includes graph/), and the widget
# models of which graph/ needs only the canvas's interface (headers).
core=(platform numerics numerics/kernels analysis tables study graph results)
headers=(platform/widgets)

version=$(sed -n 's/^project(magest VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
rm -rf "$pkg"
mkdir -p "$out"
cp -r "$root/r" "$pkg"
for folder in "${core[@]}"; do
  mkdir -p "$pkg/src/$folder"
  find "$root/$folder" -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) \
    -exec cp {} "$pkg/src/$folder/" \;
done
for folder in "${headers[@]}"; do
  mkdir -p "$pkg/src/$folder"
  cp "$root/$folder"/*.h "$pkg/src/$folder/"
done
cmake -DVERSION="$version" -DSOURCE_DIR="$root" -DOUTPUT="$pkg/src/platform/Version.cpp" \
  -P "$root/cmake/WriteVersion.cmake"
sed -i "s/^Version: .*/Version: $version/" "$pkg/DESCRIPTION"

Rscript -e 'Rcpp::compileAttributes(commandArgs(TRUE)[1])' "$pkg" > /dev/null

# Every source, sorted, as the objects the package's Makevars links; a plain list,
# so that the Makevars needs nothing beyond POSIX make.
objects=$(cd "$pkg/src" && find . -name '*.cpp' | sed 's|^\./||; s|\.cpp$|.o|' | LC_ALL=C sort | tr '\n' ' ')
sed "s|@CORE_OBJECTS@|$objects|" "$pkg/src/Makevars.in" > "$pkg/src/Makevars.in.tmp"
mv "$pkg/src/Makevars.in.tmp" "$pkg/src/Makevars.in"

(cd "$out" && R CMD build --no-build-vignettes magest)
echo "$out/magest_$version.tar.gz"
