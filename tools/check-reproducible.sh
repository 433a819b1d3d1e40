#!/bin/sh
# Builds the plug-ins twice, each from its own copy of the source tree in folders of different names
# and depths and under dates years apart, and compares the SHA-256 of every DLL: the same source must
# give the same bytes wherever and whenever it is built. Prints each DLL that differs (or that only one
# build made) and exits 1.
#   tools/check-reproducible.sh [scratch-folder]   (default: a new temporary folder, removed after)
# The copies hold the files git tracks (the whole tree, less build output, outside a git work tree).
set -e
src=$(cd "$(dirname "$0")/.." && pwd)
if [ -n "$1" ]; then
  scratch=$1
  rm -rf "$scratch"
  mkdir -p "$scratch"
else
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
fi
scratch=$(cd "$scratch" && pwd)
jobs=$(nproc 2>/dev/null || echo 2)

copy_tree() {
  mkdir -p "$1"
  if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$src" && git ls-files -z | tar --null --ignore-failed-read -T - -cf -) | tar -C "$1" -xf -
  else
    (cd "$src" && tar --exclude=./build --exclude=./dist --exclude=./out --exclude=./wineprefix -cf - .) | tar -C "$1" -xf -
  fi
}

# build <folder> <clock>: the tools read the clock from SOURCE_DATE_EPOCH where they honour it (the
# compiler's __DATE__ and __TIME__); the two builds take dates years apart, so that a date that reaches
# a DLL differs even when both builds run within the same second.
build() {
  copy_tree "$1"
  SOURCE_DATE_EPOCH=$2 cmake -S "$1" -B "$1/build/win" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
    -DCMAKE_BUILD_TYPE=Release >"$1.configure.log" 2>&1 || { cat "$1.configure.log"; exit 2; }
  SOURCE_DATE_EPOCH=$2 cmake --build "$1/build/win" --target plugins -j"$jobs" >"$1.build.log" 2>&1 ||
    { cat "$1.build.log"; exit 2; }
}

first=$scratch/a/src
second=$scratch/second-build/deeper/src
build "$first" 946684800     # 2000-01-01
build "$second" 1700000000   # 2023-11-14

status=0
count=0
seen=""
for dll in "$first"/dist/*.dll "$second"/dist/*.dll; do
  [ -f "$dll" ] || continue
  name=$(basename "$dll")
  case " $seen " in *" $name "*) continue ;; esac
  seen="$seen $name"
  count=$((count + 1))
  if [ ! -f "$first/dist/$name" ] || [ ! -f "$second/dist/$name" ]; then
    echo "DIFFERS $name: made by one build only"
    status=1
    continue
  fi
  a=$(sha256sum <"$first/dist/$name" | cut -d' ' -f1)
  b=$(sha256sum <"$second/dist/$name" | cut -d' ' -f1)
  if [ "$a" = "$b" ]; then
    echo "same    $a  $name"
  else
    echo "DIFFERS $name: $a in $first, $b in $second"
    for tree in "$first" "$second"; do
      if grep -qF "$tree" "$tree/dist/$name"; then echo "        the one from $tree holds that folder's path"; fi
    done
    status=1
  fi
done
if [ "$count" -eq 0 ]; then
  echo "no DLL was built"
  exit 2
fi
[ "$status" -eq 0 ] && echo "$count DLLs byte-identical in both builds"
exit $status
