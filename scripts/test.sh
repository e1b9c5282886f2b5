#!/usr/bin/env bash
# Installs what is missing, checks the layout of the sources, builds magest and runs every test
# (the window tests offscreen): once in the normal build (build/), once in the sanitizer build
# (build-sanitize/: every program with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer), the layers below the windows once more with ThreadSanitizer
# (build-tsan/: several analyses at once), and then each fuzz target for a few seconds
# (build-fuzz/: clang and libFuzzer; fuzz/run.sh runs longer). The normal build's tests include
# the installation into a temporary prefix (scripts/check-install.sh); after them the R package
# is built, installed, tested and checked (scripts/r-check.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen

echo "== Source layout (.clang-format)"
scripts/check-format.sh

echo "== Normal build and tests"
scripts/build.sh build
(cd build && ctest --output-on-failure -j2 --timeout 300)

echo "== The R package: its tests and R CMD check"
scripts/r-check.sh

echo "== Sanitizer build and tests"
scripts/build.sh build-sanitize -DMAGEST_SANITIZE=ON
(cd build-sanitize && ctest --output-on-failure -j2 --timeout 300)

echo "== ThreadSanitizer build and tests of the layers below the windows"
scripts/build.sh build-tsan -DMAGEST_SANITIZE_THREAD=ON -DMAGEST_BUILD_GUI=OFF
(cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j2 --timeout 300)

echo "== Fuzz targets, a few seconds each"
fuzz/run.sh --seconds 5
