#!/bin/sh
# The door kit as a door author gets it: the build tree installed into a
# scratch prefix (as `make install PREFIX=...` does), the example door built
# from that prefix alone as a separate project, once through its CMake
# package (shared library) and once through pkg-config (static library),
# and each build run on a pty with a DOOR.SYS and a DOOR32.SYS.
#
#   installed_example.sh BUILD_DIR SOURCE_DIR CMAKE GENERATOR CXX PTY_TEST [FLAGS]
#
# FLAGS are the compile and link flags the build tree's code needs in every
# program it is linked into (the sanitizers'). The prefix is left in
# BUILD_DIR/kit-scratch/prefix for the header check that follows.
set -eu
build=$1 source=$2 cmake=$3 generator=$4 cxx=$5 pty_test=$6 flags=${7:-}
scratch=$build/kit-scratch
prefix=$scratch/prefix
example=$source/examples/hello-door
rm -rf "$scratch"
mkdir -p "$scratch/pkg-config"

echo "== install into $prefix"
# The build tree's record of its last install is the sysop's (make
# uninstall reads it): put back as it was, whatever happens here.
for record in install_manifest.txt install_dirs.txt; do
  if [ -f "$build/$record" ]; then cp -p "$build/$record" "$scratch/$record.kept"; fi
done
restore_records() {
  for record in install_manifest.txt install_dirs.txt; do
    if [ -f "$scratch/$record.kept" ]; then
      mv "$scratch/$record.kept" "$build/$record"
    else
      rm -f "$build/$record"
    fi
  done
}
trap restore_records EXIT
env -u DESTDIR "$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log"
restore_records
trap - EXIT

echo "== the example through find_package(TemporaDoor)"
"$cmake" -S "$example" -B "$scratch/cmake" -G "$generator" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
  -DCMAKE_CXX_FLAGS="-Werror $flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >"$scratch/cmake.log"
"$cmake" --build "$scratch/cmake" >>"$scratch/cmake.log"

echo "== the example through pkg-config --static"
PKG_CONFIG_PATH=$prefix/lib/pkgconfig
export PKG_CONFIG_PATH
# -l:libtempora-door.a: the archive, though the shared library lies beside it.
# shellcheck disable=SC2046,SC2086
"$cxx" -std=c++20 -Wall -Wextra -Werror $flags $(pkg-config --cflags tempora-door) \
  "$example/main.cpp" "$example/wall.cpp" -o "$scratch/pkg-config/hello-door" \
  $(pkg-config --static --libs tempora-door | sed 's/-ltempora-door/-l:libtempora-door.a/')

# Built from the prefix alone: nothing of the source tree's headers or the
# build tree's libraries went in.
if grep -q -- "-I$source/src" "$scratch/cmake/build.ninja" 2>/dev/null; then
  echo "the example's build reached into the source tree" >&2
  exit 1
fi
readelf -d "$scratch/cmake/hello-door" | grep -q 'NEEDED.*libtempora-door\.so\.1'
if readelf -d "$scratch/pkg-config/hello-door" | grep -q 'libtempora-door'; then
  echo "the pkg-config build took the shared library" >&2
  exit 1
fi

for door in "$scratch/cmake/hello-door" "$scratch/pkg-config/hello-door"; do
  echo "== $door on a pty"
  "$pty_test" "$door"
done
