#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds the benchmarks (Release) and runs them,
# under a private Xvfb server when there is no display.
#   scripts/bench.sh          full run: out/bench.csv, out/bench.md (table), out/bench.png (plot)
#   scripts/bench.sh --quick  one short pass of everything, to prove the
#                             benchmarks build and run (CI); writes into build-bench/
# The figures are medians of interleaved toolkit/floor runs; on a busy
# machine they still move by several per cent from run to run. The frame
# section runs bench/vzframe once per contender, heap and repetition.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=""
if [ "${1:-}" = "--quick" ]; then quick="--quick"; fi

scripts/setup-deps.sh
# What only the benchmarks need: glm for the math floors, gnuplot for the plot,
# assimp as the peer of the model readers, OpenSceneGraph as the peer of the
# frame comparison.
missing=()
for p in libglm-dev gnuplot-nox libassimp-dev libopenscenegraph-dev; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVZ_BUILD_BENCH=ON -DVZ_BUILD_TESTS=OFF \
  -DVZ_BUILD_DEMO=ON
cmake --build "$build" -j"$(nproc)" --target vzbench vzframe

if [ -n "$quick" ]; then
  outdir="$build"
  csv="$outdir/bench-quick.csv"; table="$outdir/bench-quick.md"; png="$outdir/bench-quick.png"
else
  outdir=out
  csv="$outdir/bench.csv"; table="$outdir/bench.md"; png="$outdir/bench.png"
fi
mkdir -p "$outdir"

# llvmpipe starts as many raster threads as there are cores unless told:
# every GL contender gets the same count, recorded with the figures.
export LP_NUM_THREADS="${LP_NUM_THREADS:-2}"
echo "load before the run: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; LP_NUM_THREADS=$LP_NUM_THREADS" >&2
scripts/with-display.sh "$build/bench/vzbench" $quick --csv "$csv" > "$table"
cat "$table"
bench/plot.sh "$csv" "$png"
bench/plot-cpupick.sh "$csv" "${png%.png}-pick.png"
echo "load after the run: $(cut -d' ' -f1-3 /proc/loadavg); figures: $csv, $table, $png" >&2
