#!/bin/sh
# SPDX-License-Identifier: MIT
# Times `vzview --screenshot` of a generated 200,000-triangle binary STL
# (start, read, first frame, PNG write, exit) against the same read + one
# frame + PNG write put together from the toolkit's parts (vzthumbparts:
# the face set's own STL reader, one off-screen frame, the PNG writer).
#
#   bench/vzview-screenshot.sh BUILD_DIR [RUNS]
#
# BUILD_DIR is a build configured with -DVZ_BUILD_BENCH=ON that has built
# the targets vzview and vzthumbparts. The runs alternate between the two
# programs; the medians of RUNS runs each (default 15) are printed, with
# llvmpipe pinned to LP_NUM_THREADS (default 2) and no X display.
set -eu
build=${1:?usage: vzview-screenshot.sh BUILD_DIR [RUNS]}
runs=${2:-15}
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
unset DISPLAY
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A sphere of 250 rings x 400 segments: 200,000 triangles, binary STL.
/usr/bin/python3 - "$work/sphere.stl" <<'PY'
import math, struct, sys
rings, segments = 250, 400
def point(i, j):
    t = math.pi * i / rings
    p = 2 * math.pi * j / segments
    return (math.sin(t) * math.cos(p), math.cos(t), math.sin(t) * math.sin(p))
tris = []
for i in range(rings):
    for j in range(segments):
        a, b, c, d = point(i, j), point(i + 1, j), point(i + 1, j + 1), point(i, j + 1)
        tris.append((a, b, c))
        tris.append((a, c, d))
with open(sys.argv[1], "wb") as f:
    f.write(b"generated sphere".ljust(80, b" "))
    f.write(struct.pack("<I", len(tris)))
    for t in tris:
        f.write(struct.pack("<3f", 0.0, 0.0, 0.0))
        for v in t:
            f.write(struct.pack("<3f", *v))
        f.write(b"\0\0")
PY

# Wall-clock seconds of one run of the command.
seconds() {
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

median() { sort -g | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f\n", m }'; }

: > "$work/viewer"
: > "$work/parts"
i=0
while [ "$i" -lt "$runs" ]; do
    seconds "$build/viewer/vzview" "$work/sphere.stl" --size 800x600 --screenshot "$work/v.png" >> "$work/viewer"
    seconds "$build/bench/vzthumbparts" "$work/sphere.stl" "$work/p.png" 800x600 >> "$work/parts"
    i=$((i + 1))
done
viewer=$(median < "$work/viewer")
parts=$(median < "$work/parts")
echo "200,000-triangle binary STL, 800 x 600, 4 samples, LP_NUM_THREADS=$LP_NUM_THREADS, median of $runs runs"
echo "vzview --screenshot   $viewer s"
echo "toolkit parts         $parts s"
echo "ratio                 $(echo "$viewer / $parts" | bc -l | cut -c1-5)"
