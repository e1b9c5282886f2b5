#!/usr/bin/env bash
# Builds what an installation holds (in build/, configured if it is not) and writes the Debian
# package build/magest_VERSION_ARCH.deb with CPack.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build build --target magest magest-batch magest-study magest_pictures manpages
(cd build && cpack -G DEB)
ls build/magest_*.deb
