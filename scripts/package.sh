#!/usr/bin/env bash
# Builds what an installation holds (in build/, configured if it is not) and writes the Debian
# package build/magest_VERSION_ARCH.deb with CPack.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
targets=(magest magest-batch magest-study magest_pictures manpages)
# The Python module, where the build has it (pybind11 found).
if cmake --build build --target help | grep -q '^magest_python:'; then targets+=(magest_python); fi
cmake --build build --target "${targets[@]}"
(cd build && cpack -G DEB)
ls build/magest_*.deb
