#!/usr/bin/env bash
# Installs what is missing, builds magest and runs every test (the window tests offscreen):
# once in the normal build (build/), once in the sanitizer build (build-sanitize/: every
# program with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer), and then each
# fuzz target for a few seconds (build-fuzz/: clang and libFuzzer; fuzz/run.sh runs longer).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen

echo "== Normal build and tests"
scripts/build.sh build
(cd build && ctest --output-on-failure -j2 --timeout 300)

echo "== Sanitizer build and tests"
scripts/build.sh build-sanitize -DMAGEST_SANITIZE=ON
(cd build-sanitize && ctest --output-on-failure -j2 --timeout 300)

echo "== Fuzz targets, a few seconds each"
fuzz/run.sh --seconds 5
