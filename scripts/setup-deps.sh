#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages the toolkit, its tests and its demo need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  cmake g++ make pkg-config
  libfltk1.3-dev
  libgl-dev libgl1-mesa-dri libglu1-mesa-dev libx11-dev libegl-dev libegl-mesa0
  libpng-dev libjpeg-dev zlib1g-dev
  libassimp-dev assimp-utils
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libgtest-dev libbenchmark-dev doxygen
  libglew-dev  # tests only: the install check builds GLEW programs beside the toolkit
  libsisl-dev
  admesh python3-ezdxf python3-pil libcoin-dev
  libcgal-dev
  libboost-dev
  pybind11-dev python3-dev python3-numpy python3-pytest
  clang-14 libclang-rt-14-dev libfuzzer-14-dev
  xvfb xauth xdotool x11-apps x11-utils xfonts-base imagemagick libxcomposite-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
