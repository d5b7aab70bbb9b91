#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Uses the toolkit as a library, as an outside project would:
#  1. builds the toolkit alone twice, static and shared, and installs each into
#     a temporary prefix;
#  2. the installed headers: none includes GL/gl.h or GL/glu.h, and each
#     compiles alone (C++17, gcc) through `-I<prefix>/include` only, as a
#     plain include path, with -Wall -Wextra -Wshadow -Wconversion -Werror;
#     an internal (not installed) header included by a public one fails
#     here too. Programs including <GL/glew.h> before and after every
#     toolkit header build, link and draw (tests/install/glew);
#  3. builds tests/install/find-package with find_package(vz) against each
#     prefix and against the shared build tree, and runs it under a display
#     (one frame drawn and captured to out/ci-install/); the ground floors
#     link no FLTK, GL or X11;
#  4. components: a project asking for math and base only finds no GUI
#     package and links none;
#  5. a shared object of the user's links the static libraries;
#  6. the same smoke program through pkg-config, shared (`Libs`) and static
#     (`--static`);
#  7. the Debian packages (cpack): installed with dpkg, the CMake and
#     pkg-config consumers built against /usr, removed and purged again, so
#     the machine is left as it was;
#  8. builds the reference documentation and fails on any doxygen warning.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/setup-deps.sh
work=$(mktemp -d)
debs_installed=0
cleanup() {
  if [ "$debs_installed" = 1 ]; then dpkg -P libvz-dev libvz1 > /dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
out=$root/out/ci-install
mkdir -p "$out"
jobs=$(nproc)
common=(-DCMAKE_BUILD_TYPE=Release -DVZ_BUILD_TESTS=OFF -DVZ_BUILD_DEMO=OFF -DVZ_BUILD_EXAMPLES=OFF
        -DVZ_BUILD_BENCH=OFF -DVZ_SANITIZE=OFF -DVZ_FUZZ=OFF)

no_gui() {  # no_gui PROGRAM: fails when the program links FLTK, GL or X11
  if ldd "$1" | grep -Ei 'fltk|libGL|libX11|libEGL'; then
    echo "ci-install: $1 links a GUI library" >&2
    exit 1
  fi
}

echo "== static and shared installs"
cmake -S . -B build-install "${common[@]}" -DBUILD_SHARED_LIBS=OFF -DVZ_BUILD_VIEWER=OFF \
      > "$work/configure-static.log"
cmake -S . -B build-install-shared "${common[@]}" -DBUILD_SHARED_LIBS=ON \
      -DVZ_PACKAGE_STATIC_BUILD="$root/build-install" > "$work/configure-shared.log"
cmake --build build-install -j"$jobs"
cmake --build build-install-shared -j"$jobs"
cmake --install build-install --prefix "$work/static" > "$work/install-static.log"
cmake --install build-install-shared --prefix "$work/shared" > "$work/install-shared.log"
test -L "$work/shared/lib/libvz_window.so" && test -f "$work/shared/lib/libvz_window.so.1"
test -f "$work/static/lib/libvz_window.a" && ! ls "$work/static/lib/"*.so > /dev/null 2>&1
"$work/shared/bin/vzview" --help > /dev/null
if grep -q '^VZ_BUILD_PYTHON:BOOL=ON' build-install/CMakeCache.txt; then
  echo "== import vz from the prefix"
  (cd "$work" && PYTHONPATH="$work/static/lib/python3/dist-packages" /usr/bin/python3 -c "import vz")
fi
# FLTK's own package file (which needs Debian's fluid program) is never used.
if grep -rn 'FLTK CONFIG\|FLTKConfig\|find_dependency(FLTK' "$work/shared/lib/cmake/vz" CMakeLists.txt; then
  echo "ci-install: the package looks for FLTK through FLTK's package file" >&2
  exit 1
fi

echo "== installed headers: alone, warning-free through a plain -I, no GL header"
include_dir=$work/static/include
(cd "$include_dir" && find vz -name '*.h' | LC_ALL=C sort) > "$work/headers.list"
test -s "$work/headers.list"
if (cd "$include_dir" && xargs grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]GL/glu?\.h[>"]' \
      < "$work/headers.list"); then
  echo "ci-install: an installed header includes GL/gl.h or GL/glu.h (a GL loader such as GLEW must come first)" >&2
  exit 1
fi
# One translation unit per header, the header alone; one that pulls GL's
# header in through another library's is refused as well.
mkdir -p "$work/headers"
if ! VZ_INCLUDE_DIR="$include_dir" VZ_HEADER_LOGS="$work/headers" xargs -P "$jobs" -I{} sh -c '
    log="$VZ_HEADER_LOGS/$(echo "$1" | tr / _).log"
    printf "#include <%s>\n#if defined(GL_VERSION_1_1) || defined(GLU_VERSION_1_1)\n#error \"%s brings in a GL header\"\n#endif\n" "$1" "$1" |
      g++ -std=c++17 -Wall -Wextra -Wshadow -Wconversion -Werror -I"$VZ_INCLUDE_DIR" -x c++ -c -o /dev/null - \
      > "$log" 2>&1' sh {} < "$work/headers.list"; then
  for log in "$work/headers"/*.log; do
    if [ -s "$log" ]; then echo "-- ${log##*/}" >&2 && cat "$log" >&2; fi
  done
  echo "ci-install: installed headers that do not compile alone cleanly (above)" >&2
  exit 1
fi
echo "$(wc -l < "$work/headers.list") headers compiled alone"

echo "== GLEW included before and after the toolkit's headers"
cmake -S tests/install/glew -B "$work/glew" -DCMAKE_PREFIX_PATH="$work/shared" > "$work/glew.log"
cmake --build "$work/glew" -j"$jobs" > "$work/glew-build.log"
"$work/glew/glew_first"
"$work/glew/vz_first"

find_package_check() {  # find_package_check NAME KIND CMAKE-ARGS...
  local name=$1 kind=$2
  shift 2
  echo "== find_package(vz): $name"
  cmake -S tests/install/find-package -B "$work/fp-$name" "$@" > "$work/fp-$name.log"
  cmake --build "$work/fp-$name" -j"$jobs" > "$work/fp-$name-build.log"
  no_gui "$work/fp-$name/ground_floors"
  "$work/fp-$name/ground_floors"
  ldd "$work/fp-$name/smoke_app" > "$work/fp-$name.ldd"
  if [ "$kind" = shared ]; then
    grep -q 'libvz_window.so.1' "$work/fp-$name.ldd"
  elif grep -q 'libvz_' "$work/fp-$name.ldd"; then
    echo "ci-install: the static build links a shared vz library" >&2
    exit 1
  fi
  scripts/with-display.sh "$work/fp-$name/smoke_app" "$out/find-package-$name.png" "$work/fp-$name.stl"
  test -s "$out/find-package-$name.png" && test -s "$work/fp-$name.stl"
}
find_package_check static static -DCMAKE_PREFIX_PATH="$work/static"
find_package_check shared shared -DCMAKE_PREFIX_PATH="$work/shared"
find_package_check build-tree shared -Dvz_DIR="$root/build-install-shared"

echo "== components: math and base alone"
cmake -S tests/install/components -B "$work/components" -DCMAKE_PREFIX_PATH="$work/shared" \
      > "$work/components.log"
cmake --build "$work/components" > /dev/null
if grep -Ei '^(FLTK|OPENGL|X11|VZ_FLTK)[A-Z_]*:' "$work/components/CMakeCache.txt"; then
  echo "ci-install: asking for math and base looked for GUI packages" >&2
  exit 1
fi
if grep -Eri 'fltk|libGL|X11|EGL' "$work/components/CMakeFiles/math_only.dir/link.txt"; then
  echo "ci-install: the math and base link line names a GUI library" >&2
  exit 1
fi
no_gui "$work/components/math_only"
"$work/components/math_only"

echo "== a shared object of the user's linking the static libraries"
cmake -S tests/install/plugin -B "$work/plugin" -DCMAKE_PREFIX_PATH="$work/static" > "$work/plugin.log"
cmake --build "$work/plugin" > /dev/null
"$work/plugin/plugin_host"

pkg_config_check() {  # pkg_config_check NAME PKG-CONFIG-PATH LIBS-FLAGS [LDFLAGS]
  echo "== pkg-config vz: $1"
  rm -rf "$work/pc-$1" && mkdir -p "$work/pc-$1/pkg-config"
  cp tests/install/smoke_app.cpp "$work/pc-$1/"
  cp tests/install/pkg-config/Makefile "$work/pc-$1/pkg-config/"
  PKG_CONFIG_PATH="$2" VZ_PC_LIBS_FLAGS="$3" LDFLAGS="${4:-}" make -C "$work/pc-$1/pkg-config" --no-print-directory
  scripts/with-display.sh "$work/pc-$1/pkg-config/smoke_app" "$out/pkg-config-$1.png" "$work/pc-$1.stl"
  test -s "$out/pkg-config-$1.png" && test -s "$work/pc-$1.stl"
}
pkg_config_check static "$work/static/lib/pkgconfig" --static
pkg_config_check shared "$work/shared/lib/pkgconfig" "" "-Wl,-rpath,$work/shared/lib"
ldd "$work/pc-shared/pkg-config/smoke_app" > "$work/pc-shared.ldd"
grep -q 'libvz_window.so.1' "$work/pc-shared.ldd"

echo "== Debian packages"
if dpkg-query -W libvz1 libvz-dev > /dev/null 2>&1; then  # known to dpkg in any state
  echo "ci-install: libvz1 or libvz-dev is installed already; not touching it" >&2
  exit 1
fi
(cd build-install-shared && cpack -G DEB > "$work/cpack.log")
runtime_deb=$(ls build-install-shared/libvz1_*.deb)
dev_deb=$(ls build-install-shared/libvz-dev_*.deb)
dpkg-deb -c "$runtime_deb" > "$work/runtime.list"
dpkg-deb -c "$dev_deb" > "$work/dev.list"
grep -q 'usr/lib/libvz_window.so.1' "$work/runtime.list"
grep -q 'usr/bin/vzview' "$work/runtime.list"
grep -q 'usr/share/doc/libvz1/copyright' "$work/runtime.list"
grep -q 'usr/lib/libvz_window.a' "$work/dev.list"
grep -q 'usr/include/vz/window/vz_Window.h' "$work/dev.list"
grep -q 'usr/lib/cmake/vz/vzConfig.cmake' "$work/dev.list"
grep -q 'usr/lib/pkgconfig/vz.pc' "$work/dev.list"
dpkg-deb -f "$dev_deb" Depends > "$work/dev.depends"
grep -q 'libvz1 (= ' "$work/dev.depends"
debs_installed=1
dpkg -i "$runtime_deb" "$dev_deb" > "$work/dpkg.log"
test -z "$(dpkg --audit)"
cmake -S tests/install/find-package -B "$work/fp-usr" > "$work/fp-usr.log"
cmake --build "$work/fp-usr" -j"$jobs" > /dev/null
ldd "$work/fp-usr/smoke_app" > "$work/fp-usr.ldd"
grep -Eq 'libvz_window.so.1 => /(usr/)?lib/libvz_window.so.1' "$work/fp-usr.ldd"
scripts/with-display.sh "$work/fp-usr/smoke_app" "$out/find-package-usr.png" "$work/fp-usr.stl"
pkg_config_check usr "" ""
vzview --help > /dev/null
dpkg -P libvz-dev libvz1 > /dev/null  # purged: dpkg forgets them too
debs_installed=0
if dpkg-query -W libvz1 libvz-dev > /dev/null 2>&1; then
  echo "ci-install: dpkg still knows the packages" >&2
  exit 1
fi
test ! -e /usr/lib/libvz_window.so.1 && test ! -e /usr/include/vz && test ! -e /usr/lib/cmake/vz

echo "== reference documentation"
bash scripts/docs.sh
echo "ci-install: ok"
