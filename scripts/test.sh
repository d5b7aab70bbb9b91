#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds the toolkit and runs the whole test suite.
#   scripts/test.sh             normal build in build/
#   scripts/test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer in build-asan/
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build
sanitize=OFF
if [ "${1:-}" = "--sanitize" ]; then
  build_dir=build-asan
  sanitize=ON
fi

scripts/setup-deps.sh
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVZ_SANITIZE="$sanitize" -DVZ_BUILD_BENCH=OFF
cmake --build "$build_dir" -j"$(nproc)"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
# use_tls=0: the leak scan's walk of dynamic thread-local storage crashes
# ("Tracer caught signal 11") in processes that have dlopen-ed Mesa's driver.
# Without TLS as a root the scan can only report more, never hide a leak.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0:use_tls=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
scripts/with-display.sh ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)"
# The same programs again, each in one process (shuffled; the ones without a
# display twice over), so no test depends on a fresh process for its state.
scripts/with-display.sh scripts/test-one-process.sh "$build_dir"
