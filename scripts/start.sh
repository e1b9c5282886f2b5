#!/usr/bin/env bash
# Installs what is missing, builds magest and starts the desktop program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build
exec build/ui/magest
