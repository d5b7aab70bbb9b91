#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the reference documentation from the toolkit's headers with doxygen
# (Debian package doxygen) into out/docs/html, with docs/concepts.md as its
# front page. Fails when doxygen warns about a public header.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v doxygen > /dev/null; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends doxygen
fi
mkdir -p out/docs
version=$(sed -n 's/^project(VZ VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
warnings=out/docs/warnings.log
( cat docs/Doxyfile; echo "PROJECT_NUMBER = $version" ) | doxygen - > out/docs/doxygen.log
if [ -s "$warnings" ]; then
  cat "$warnings" >&2
  echo "docs: doxygen warned ($(wc -l < "$warnings") lines), see above" >&2
  exit 1
fi
echo "docs: out/docs/html/index.html"
