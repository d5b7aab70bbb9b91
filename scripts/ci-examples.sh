#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every example headless for a fixed number of frames and compares its
# screenshot with the stored reference in examples/reference/.
#   scripts/ci-examples.sh            check (fails on the first mismatch list)
#   scripts/ci-examples.sh --update   rewrite the references from this run
# A pixel differs when any channel is off by more than FUZZ; a picture fails
# when more than MAX_SHARE of its pixels differ. Failures leave the picture
# and a diff image (differing pixels in red) in out/examples/.
set -euo pipefail
cd "$(dirname "$0")/.."

EXAMPLES=(orbit planets picking capture_export fog_overlay stereo many_models load_model curves solid text)
# Build target and program of an example: most are examples/<name>.cpp, three
# have folders of their own.
# py_<name> is the Python example examples/python/<name>.py, checked against
# the picture of the C++ example of the same name.
target_of() {
  case "$1" in py_*) echo vz_python ;; load_model) echo load_model ;; curves) echo vzcurves ;; solid) echo vzsolid ;; *) echo "example_$1" ;; esac
}
program_of() {
  case "$1" in
    py_*) echo "examples/python/${1#py_}.py" ;;
    load_model) echo "$BUILD/examples/load_model/load_model" ;;
    curves) echo "$BUILD/examples/curves/vzcurves" ;;
    solid) echo "$BUILD/examples/solid/vzsolid" ;;
    *) echo "$BUILD/examples/example_$1" ;;
  esac
}
FRAMES=60
FUZZ=${VZ_EXAMPLE_FUZZ:-6%}
MAX_SHARE=${VZ_EXAMPLE_MAX_SHARE:-0.005}
BUILD=${VZ_EXAMPLE_BUILD:-build}
OUT=out/examples

update=0
if [ "${1:-}" = "--update" ]; then update=1; fi

# One display for the whole run.
if [ -z "${DISPLAY:-}" ]; then
  exec scripts/with-display.sh bash "$0" "$@"
fi

scripts/setup-deps.sh
cmake -S . -B "$BUILD" -DVZ_BUILD_EXAMPLES=ON >/dev/null
if grep -q '^VZ_BUILD_PYTHON:BOOL=ON' "$BUILD/CMakeCache.txt"; then
  EXAMPLES+=(py_orbit py_picking py_load_model)
fi
targets=()
for name in "${EXAMPLES[@]}"; do targets+=("$(target_of "$name")"); done
cmake --build "$BUILD" -j2 --target "${targets[@]}"
mkdir -p "$OUT" examples/reference

failed=()
for name in "${EXAMPLES[@]}"; do
  shot="$OUT/$name.png"
  rm -f "$shot" "$OUT/$name-diff.png"
  extra=()
  if [ "$name" = capture_export ]; then extra=(--out "$OUT"); fi
  runner=()
  case "$name" in py_*) runner=(env "PYTHONPATH=$BUILD/python" /usr/bin/python3) ;; esac
  if ! "${runner[@]}" "$(program_of "$name")" --frames "$FRAMES" --screenshot "$shot" "${extra[@]}" \
      >"$OUT/$name.log" 2>&1; then
    echo "FAIL $name: the program failed (see $OUT/$name.log)"
    cat "$OUT/$name.log"
    failed+=("$name")
    continue
  fi
  ref="examples/reference/${name#py_}.png"
  if [ "$update" = 1 ] && [ "${name#py_}" != "$name" ]; then
    continue  # the C++ example's picture is the reference
  fi
  if [ "$update" = 1 ]; then
    cp "$shot" "$ref"
    echo "updated $ref"
    continue
  fi
  if [ ! -f "$ref" ]; then
    echo "FAIL $name: no reference $ref (run scripts/ci-examples.sh --update)"
    failed+=("$name")
    continue
  fi
  # compare prints the count of differing pixels on stderr; exit 1 only
  # means "not identical", 2 is a real error (e.g. different sizes).
  set +e
  differing=$(compare -metric AE -fuzz "$FUZZ" "$ref" "$shot" "$OUT/$name-diff.png" 2>&1 >/dev/null)
  status=$?
  set -e
  if [ "$status" -gt 1 ]; then
    echo "FAIL $name: cannot compare with $ref: $differing"
    failed+=("$name")
    continue
  fi
  total=$(identify -format '%[fx:w*h]' "$ref")
  if awk -v d="$differing" -v t="$total" -v m="$MAX_SHARE" 'BEGIN { exit !(d > m * t) }'; then
    echo "FAIL $name: $differing of $total pixels differ by more than $FUZZ (diff: $OUT/$name-diff.png)"
    failed+=("$name")
  else
    echo "ok   $name: $differing of $total pixels differ by more than $FUZZ"
    rm -f "$OUT/$name-diff.png"
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "examples failing: ${failed[*]}"
  exit 1
fi
