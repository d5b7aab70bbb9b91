#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds the demonstration program and runs it.
# With a display it runs until its window is closed. Without one it runs under
# Xvfb for a few seconds, saves a screenshot to out/demo.png and closes itself.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-deps.sh
cmake -S . -B build -DVZ_BUILD_DEMO=ON
cmake --build build -j"$(nproc)" --target vzdemo vz_xwindow

if [ -n "${DISPLAY:-}" ]; then
  exec build/demo/vzdemo
fi
exec scripts/with-display.sh scripts/demo-headless.sh build/demo/vzdemo out/demo.png
