#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the demo on the current (virtual) display, takes a screenshot of its
# window, closes the window as a user would and returns the demo's exit code.
#   scripts/demo-headless.sh DEMO SHOT.png [VZ_XWINDOW]
# VZ_XWINDOW (tools/vz_xwindow of the same build by default) finds the window,
# reads its own picture and sends it WM_DELETE_WINDOW, as a window manager
# does, so the demo closes its window itself.
set -uo pipefail
demo="$1"
shot="$2"
xwindow="${3:-$(dirname "$demo")/../tools/vz_xwindow}"
mkdir -p "$(dirname "$shot")"

"$demo" &
pid=$!
win=$("$xwindow" find "VZ TEST" 20)
if [ -z "$win" ]; then
  echo "demo window did not appear" >&2
  kill "$pid" 2>/dev/null
  exit 1
fi
sleep 3
if "$xwindow" snapshot "$win" "${shot%.png}.ppm" && convert "${shot%.png}.ppm" "$shot"; then
  rm -f "${shot%.png}.ppm"
  echo "screenshot: $shot"
fi
"$xwindow" close "$win"
wait "$pid"
