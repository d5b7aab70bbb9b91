#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command with an X display: the current one if $DISPLAY is set,
# otherwise a private Xvfb server (24-bit, large enough for every test window).
set -euo pipefail
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
# -noreset: tests connect and disconnect one process at a time; a server that
# resets whenever its last client leaves can drop a client that connects
# during the reset (it dies of SIGPIPE).
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" "$@"
