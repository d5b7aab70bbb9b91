#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets with clang 14 (ASan + UBSan) in build-fuzz/ and
# runs each for a fixed time on a copy of its seed corpus.
#   scripts/fuzz.sh [SECONDS] [NAME...]   default: 20 s per target, every target
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
shift || true

scripts/setup-deps.sh
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DVZ_FUZZ=ON -DVZ_BUILD_TESTS=OFF \
  -DVZ_BUILD_DEMO=OFF -DVZ_BUILD_BENCH=OFF -DVZ_BUILD_EXAMPLES=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz -j"$(nproc)"

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in tests/fuzz/*_fuzz.cpp; do
    [ -e "$f" ] || continue
    n="$(basename "$f" .cpp)"; names+=("${n%_fuzz}")
  done
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0:use_tls=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
for n in "${names[@]}"; do
  work="build-fuzz/corpus-$n"
  rm -rf "$work"; mkdir -p "$work"
  if [ -d "tests/fuzz/corpus/$n" ]; then cp -r "tests/fuzz/corpus/$n/." "$work/"; fi
  echo "== fuzz_$n for ${seconds}s"
  build-fuzz/tests/fuzz/fuzz_"$n" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$work"
done
