#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every test program of a build in one process, as a user running a
# binary by hand does (CTest starts one process per test, which hides tests
# that leave process-wide state behind for the next one):
#   - programs that need no display: twice over, in shuffled order;
#   - programs that draw or drive windows: once, in shuffled order.
#   scripts/test-one-process.sh [BUILD_DIR]     (build/ by default)
# Needs a display for the second group: run it under scripts/with-display.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build}"

# Test programs that open windows or GL contexts.
display_programs=" test_platform test_render test_window test_curve test_demo test_example_load_model "

programs=()
while IFS= read -r program; do programs+=("$program"); done < <(
  find "$build_dir/tests" "$build_dir/examples" -maxdepth 2 -type f -perm -u+x \
       \( -name 'test_*' ! -name '*.cmake' \) 2>/dev/null | sort)
if [ ${#programs[@]} -eq 0 ]; then
  echo "test-one-process: no test programs under $build_dir" >&2
  exit 1
fi

failed=()
for program in "${programs[@]}"; do
  name=$(basename "$program")
  if [[ "$display_programs" == *" $name "* ]]; then
    flags=(--gtest_shuffle)
  else
    flags=(--gtest_shuffle --gtest_repeat=2)
  fi
  log=$(mktemp)
  if timeout 900 "$program" "${flags[@]}" >"$log" 2>&1; then
    echo "ok   $name (${flags[*]})"
  else
    echo "FAIL $name (${flags[*]}):"
    grep -E '^\[  FAILED  \]|Failure|Timeout|Terminated' "$log" | head -40
    tail -5 "$log"
    failed+=("$name")
  fi
  rm -f "$log"
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "test programs failing in one process: ${failed[*]}"
  exit 1
fi
