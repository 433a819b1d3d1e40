#!/bin/sh
# Configures and builds both configurations: the Windows deliverables (into dist/) with their tests
# and tools, and the native build of the pure code.
#   build.sh                   configures and builds both
#   build.sh --configure-only  configures both and stops
set -e
cd "$(dirname "$0")/.."
here=$(pwd -P)
jobs=$(nproc 2>/dev/null || echo 2)

# A build folder configured for another source folder (the tree was copied or moved) is refused by
# CMake, and its programs would look for the original's files: it is removed and configured afresh.
fresh() {
  cache="$1/CMakeCache.txt"
  [ -f "$cache" ] || return 0
  home=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")
  binary=$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$cache")
  if [ "$(cd "$home" 2>/dev/null && pwd -P)" != "$here" ] || [ "$(cd "$binary" 2>/dev/null && pwd -P)" != "$(cd "$1" && pwd -P)" ]; then
    echo "$1 was configured for the tree in $home; removing it and configuring it for $here"
    rm -rf "$1"
  fi
}

fresh build/win
fresh build/native
# The toolchain is chosen when the folder is first configured; CMake warns when it is given again.
toolchain=-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
[ -f build/win/CMakeCache.txt ] && toolchain=
cmake -S . -B build/win $toolchain -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake -S . -B build/native -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release >/dev/null
[ "$1" = --configure-only ] && exit 0
cmake --build build/win -j"$jobs"
cmake --build build/native -j"$jobs"
