#!/usr/bin/env bash
# Runs the demo on the current (virtual) display, takes a screenshot of its
# window, closes the window as a user would and returns the demo's exit code.
set -uo pipefail
demo="$1"
shot="$2"
mkdir -p "$(dirname "$shot")"

"$demo" &
pid=$!
win=$(timeout 20 xdotool search --sync --name "^VZ TEST$" | head -1)
if [ -z "$win" ]; then
  echo "demo window did not appear" >&2
  kill "$pid" 2>/dev/null
  exit 1
fi
sleep 3
if xwd -silent -id "$win" -out "${shot%.png}.xwd" && convert "${shot%.png}.xwd" "$shot"; then
  rm -f "${shot%.png}.xwd"
  echo "screenshot: $shot"
fi
xdotool windowclose "$win"
wait "$pid"
