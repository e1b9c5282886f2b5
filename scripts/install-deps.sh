#!/usr/bin/env bash
# Installs the Debian packages that magest needs to build, run and test; quick when they are all
# there already (nothing is downloaded then).
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev
  qt6-base-dev qt6-svg-dev
  fonts-ipafont-gothic
  xvfb xauth
  clang libclang-rt-14-dev  # the fuzz targets: clang and its libFuzzer
  clang-format              # the layout check of the sources
  help2man                  # the manual pages, written from the programs' --help
  desktop-file-utils groff man-db  # the installation's check of the desktop entry and the manual pages
  dpkg-dev                  # the package's library dependencies (dpkg-shlibdeps)
  libnlopt-dev              # the mixed model's optimiser (BOBYQA)
  r-base-dev r-cran-rcpp r-cran-testthat r-cran-generics r-cran-jsonlite  # the R package, its tests and check
  python3-dev pybind11-dev python3-pybind11 python3-numpy python3-pandas python3-pytest  # the Python package
  python3-matplotlib python3-setuptools python3-pip python3-venv  # its plots and its pip build
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
