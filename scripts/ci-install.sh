#!/usr/bin/env bash
# Uses the toolkit as a library, as an outside project would:
#  1. builds the toolkit alone and installs it into a temporary prefix;
#  2. builds tests/install/find-package with find_package(vz) and runs it under
#     a display (one frame drawn and captured to out/ci-install/), and checks
#     that a program of the ground floors alone links no FLTK, GL or X11;
#  3. builds the same program through pkg-config and runs it;
#  4. builds the reference documentation and fails on any doxygen warning.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/setup-deps.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$root/out/ci-install
mkdir -p "$out"

echo "== install into $work/prefix"
cmake -S . -B build-install -DVZ_BUILD_TESTS=OFF -DVZ_BUILD_DEMO=OFF -DVZ_BUILD_EXAMPLES=OFF \
      -DVZ_BUILD_BENCH=OFF -DVZ_SANITIZE=OFF -DVZ_FUZZ=OFF > "$work/configure.log"
cmake --build build-install -j"$(nproc)"
cmake --install build-install --prefix "$work/prefix" > "$work/install.log"

if grep -q '^VZ_BUILD_PYTHON:BOOL=ON' build-install/CMakeCache.txt; then
  echo "== import vz from the prefix"
  (cd "$work" && PYTHONPATH="$work/prefix/lib/python3/dist-packages" /usr/bin/python3 -c "import vz")
fi

echo "== find_package(vz)"
cmake -S tests/install/find-package -B "$work/find-package" \
      -DCMAKE_PREFIX_PATH="$work/prefix" > "$work/find-package.log"
cmake --build "$work/find-package" -j"$(nproc)"
if ldd "$work/find-package/ground_floors" | grep -Ei 'fltk|libGL|libX11'; then
  echo "ci-install: the ground floors link a GUI library" >&2
  exit 1
fi
"$work/find-package/ground_floors"
scripts/with-display.sh "$work/find-package/smoke_app" "$out/find-package.png" "$work/fp.stl"
test -s "$out/find-package.png" && test -s "$work/fp.stl"

echo "== pkg-config vz"
cp -r tests/install/pkg-config tests/install/smoke_app.cpp "$work/"
PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig" make -C "$work/pkg-config" --no-print-directory
scripts/with-display.sh "$work/pkg-config/smoke_app" "$out/pkg-config.png" "$work/pc.stl"
test -s "$out/pkg-config.png" && test -s "$work/pc.stl"

echo "== reference documentation"
bash scripts/docs.sh
echo "ci-install: ok"
