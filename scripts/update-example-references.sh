#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Regenerates examples/reference/*.png from a fresh headless run of every
# example. Look at the pictures before committing them.
set -euo pipefail
exec "$(dirname "$0")/ci-examples.sh" --update
