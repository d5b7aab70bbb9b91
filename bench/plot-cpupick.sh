#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Draws the CPU pick figures of the benchmark CSV (section cpupick) with
# gnuplot: pick time against N (also after one model moved) and against
# triangles per model.
#   bench/plot-cpupick.sh out/bench.csv out/bench-pick.png
set -euo pipefail
csv="$1"
png="$2"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# section,measure,case,toolkit,floor,unit,ratio,note
awk -F, -v dir="$tmp" '
  NR == 1 { next }
  $1 == "cpupick" && $3 ~ /^N=/ && $2 == "pick 5x5 at centre" {
    split($3, c, /=/); print c[2], $4, ($5 == "" ? "NaN" : $5) > (dir "/n.dat")
  }
  $1 == "cpupick" && $3 ~ /^N=/ && $2 == "pick after one model moved" {
    split($3, c, /=/); print c[2], $4 > (dir "/moved.dat")
  }
  $1 == "cpupick" && $3 ~ /^tri\/model=/ {
    split($3, c, /=/); print c[2], $4, ($5 == "" ? "NaN" : $5) > (dir "/tri.dat")
  }
' "$csv"
for f in n tri moved; do
  [ -s "$tmp/$f.dat" ] || echo "1 1 1" > "$tmp/$f.dat"
done

gnuplot <<GP
set terminal pngcairo size 1400,500 font ",10"
set output "$png"
set multiplot layout 1,2 title "Pick 5 x 5 at the view centre: CPU pick against GL selection (medians)"
set grid
set key top left
set logscale xy
set ylabel "ms per pick"
set xlabel "models N"
set title "Against the number of models"
plot "$tmp/n.dat" u 1:2 w lp lw 2 lc 1 t "CPU pick", \
     "$tmp/moved.dat" u 1:2 w lp lw 2 lc 3 t "CPU pick after one model moved", \
     "$tmp/n.dat" u 1:3 w lp dt 2 lc 2 t "GL selection"
set xlabel "triangles per model (1000 spheres)"
set title "Against triangles per model"
plot "$tmp/tri.dat" u 1:2 w lp lw 2 lc 1 t "CPU pick", \
     "$tmp/tri.dat" u 1:3 w lp dt 2 lc 2 t "GL selection"
unset multiplot
GP
