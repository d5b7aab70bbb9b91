#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Draws the benchmark CSV written by vzbench as a PNG with gnuplot.
#   bench/plot.sh out/bench.csv out/bench.png
set -euo pipefail
csv="$1"
png="$2"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# section,measure,case,toolkit,floor,unit,ratio,note
awk -F, -v dir="$tmp" '
  NR == 1 { next }
  # case: "grid 512px N=100 tuned heap wall"; the plots show the grid scene
  $1 == "frame" {
    split($3, w, / /)
    if (w[1] != "grid") next
    px = w[2]; sub(/px/, "", px); n = w[3]; sub(/N=/, "", n)
    key = px "_" w[4] "_" w[6]
    if ($2 == "arrays: toolkit / raw GL") { print n, $4, $5, $7 > (dir "/arr_" key ".dat") }
    if ($2 == "flat: toolkit / raw faceted") { print n, $4, $5, $7 > (dir "/flat_" key ".dat") }
    if ($2 == "OSG / raw GL") { print n, $4, $5, $7 > (dir "/osg_" key ".dat") }
  }
  $1 == "pick" { split($3, c, /=/); print c[2], $4, $5 > (dir "/pick.dat") }
  $1 == "mesh" { split($3, c, / /); print c[2], $4 > (dir "/mesh_" ($2 ~ /build/ ? "build" : "normals") ".dat") }
  ($1 == "export" && $2 ~ /time/) || $1 == "math" {
    if ($5 != "") { label = $2; sub(/ time$/, "", label); printf "\"%s\" %s\n", label, $7 > (dir "/ratio.dat") }
  }
' "$csv"
for f in arr_512_tuned_wall flat_512_tuned_wall osg_512_tuned_wall arr_512_default_wall \
         arr_64_tuned_wall arr_64_default_wall flat_512_default_wall flat_64_tuned_wall \
         pick mesh_build mesh_normals ratio; do
  [ -s "$tmp/$f.dat" ] || echo "1 1 1" > "$tmp/$f.dat"
done

gnuplot <<GP
set terminal pngcairo size 1400,1000 font ",10"
set output "$png"
set multiplot layout 2,2 title "VZ toolkit against raw floors and OpenSceneGraph (medians; lower is better)"
set grid
set key top left
set logscale xy
set xlabel "models N"
set ylabel "ms per frame"
set title "Frame time at 512 px, tuned heap (separate processes, clock time)"
plot "$tmp/arr_512_tuned_wall.dat" u 1:3 w lp dt 2 lw 2 lc 0 t "raw GL, arrays", \
     "$tmp/osg_512_tuned_wall.dat" u 1:2 w lp lw 2 lc 3 t "OpenSceneGraph", \
     "$tmp/arr_512_tuned_wall.dat" u 1:2 w lp lw 2 lc 1 t "toolkit, arrays (smooth)", \
     "$tmp/flat_512_tuned_wall.dat" u 1:2 w lp lw 2 lc 2 t "toolkit, flat (default)", \
     "$tmp/flat_512_tuned_wall.dat" u 1:3 w lp dt 2 lc 2 t "raw GL, faceted arrays"
set title "Toolkit / raw GL (clock time; 1 = floor)"
unset logscale y
set ylabel "ratio"
set yrange [0:3]
plot "$tmp/arr_512_tuned_wall.dat" u 1:4 w lp lw 2 lc 1 t "arrays 512 px tuned", \
     "$tmp/arr_512_default_wall.dat" u 1:4 w lp dt 2 lc 1 t "arrays 512 px default heap", \
     "$tmp/arr_64_tuned_wall.dat" u 1:4 w lp lw 2 lc 4 t "arrays 64 px tuned", \
     "$tmp/arr_64_default_wall.dat" u 1:4 w lp dt 2 lc 4 t "arrays 64 px default heap", \
     "$tmp/flat_512_tuned_wall.dat" u 1:4 w lp lw 2 lc 2 t "flat 512 px tuned", \
     1 w l dt 3 lc 0 t ""
set autoscale y
set logscale y
set ylabel "ms per frame"
set title "Pick 5 x 5 at the view centre"
set ylabel "ms per pick"
plot "$tmp/pick.dat" u 1:2 w lp lw 2 lc 1 t "toolkit pickElements", \
     "$tmp/pick.dat" u 1:3 w lp dt 2 lc 1 t "raw GL selection"
unset logscale
set title "Export and math: toolkit time / floor time"
set ylabel "ratio, log scale (1 = floor; math floor: glm)"
set xlabel ""
set style fill solid 0.6
set boxwidth 0.7
set xtics rotate by -35
set key off
set logscale y
set yrange [0.3:30]
plot "$tmp/ratio.dat" u 0:2:xtic(1) w boxes lc 3, 1 w l dt 2 lc 0
unset multiplot
GP
