#!/usr/bin/env bash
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
  $1 == "frame" && $2 ~ /^frame / {
    split($3, c, /px N=/)
    mode = ($2 ~ /vertex/) ? "va" : "im"
    print c[2], $4, $5 > (dir "/frame_" mode "_" c[1] ".dat")
  }
  $1 == "pick" { split($3, c, /=/); print c[2], $4, $5 > (dir "/pick.dat") }
  $1 == "mesh" { split($3, c, / /); print c[2], $4 > (dir "/mesh_" ($2 ~ /build/ ? "build" : "normals") ".dat") }
  ($1 == "export" && $2 ~ /time/) || $1 == "math" {
    if ($5 != "") { label = $2; sub(/ time$/, "", label); printf "\"%s\" %s\n", label, $7 > (dir "/ratio.dat") }
  }
' "$csv"
for f in frame_va_512 frame_va_64 frame_im_512 frame_im_64 pick mesh_build mesh_normals ratio; do
  [ -s "$tmp/$f.dat" ] || echo "1 1 1" > "$tmp/$f.dat"
done

gnuplot <<GP
set terminal pngcairo size 1400,1000 font ",10"
set output "$png"
set multiplot layout 2,2 title "VZ toolkit against raw floors (medians; lower is better)"
set grid
set key top left
set logscale xy
set xlabel "models N"
set ylabel "ms per frame"
set title "Frame time: vertex arrays (solid: toolkit, dashed: raw GL)"
plot "$tmp/frame_va_512.dat" u 1:2 w lp lw 2 lc 1 t "512 px toolkit", \
     "$tmp/frame_va_512.dat" u 1:3 w lp dt 2 lc 1 t "512 px floor", \
     "$tmp/frame_va_64.dat" u 1:2 w lp lw 2 lc 2 t "64 px toolkit", \
     "$tmp/frame_va_64.dat" u 1:3 w lp dt 2 lc 2 t "64 px floor"
set title "Frame time: immediate mode"
plot "$tmp/frame_im_512.dat" u 1:2 w lp lw 2 lc 1 t "512 px toolkit", \
     "$tmp/frame_im_512.dat" u 1:3 w lp dt 2 lc 1 t "512 px floor", \
     "$tmp/frame_im_64.dat" u 1:2 w lp lw 2 lc 2 t "64 px toolkit", \
     "$tmp/frame_im_64.dat" u 1:3 w lp dt 2 lc 2 t "64 px floor"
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
