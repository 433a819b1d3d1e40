#!/bin/sh
# A copy of the tree works on its own: its yvk.exe loads the copy's DLLs and runs an example there, and
# its tools/build.sh sees that the copied build folder was configured for the original and starts afresh.
#   relocate.sh <source tree> <Windows build folder> <dist folder> <scratch folder>
# WINE_BUILD_DIR stays the original's, so that the copy runs in the Wine prefix already started.
src=$1 build=$2 dist=$3 scratch=$4
unset YVK_PLUGINS  # the copy must find its DLLs by itself
status=0
fail() { echo "$*"; status=1; }
rm -rf "$scratch" && mkdir -p "$scratch/tree/build/win" || exit 1
copy=$(cd "$scratch/tree" && pwd -P)
tar -C "$src" --exclude=./build --exclude=./dist --exclude=./out --exclude=./.git -cf - . | tar -C "$copy" -xf - || exit 1
cp "$build/yvk.exe" "$build/CMakeCache.txt" "$copy/build/win/" && cp -R "$dist" "$copy/dist" || exit 1
windows() { printf 'Z:%s' "$1" | tr / '\\'; }
run="$copy/tools/wine-run.sh"

# Nothing built into the program names the original's plug-in folder.
! grep -qaF "$dist" "$build/yvk.exe" || fail "yvk.exe holds the path $dist"

# The example prints its .out with the copy's DLLs, found beside the copy's yvk.exe.
mkdir -p "$copy/out"
(cd "$copy/out" && "$run" "$copy/build/win/yvk.exe" run ../examples/rect.bas) >"$scratch/rect.actual" 2>&1 ||
  fail "rect.bas in the copy failed"
diff -u "$copy/examples/rect.out" "$scratch/rect.actual" || fail "rect.bas in the copy printed otherwise"

# Every DLL listed is the copy's, by bare name and by a path from the working directory.
(cd "$copy" && "$run" build/win/yvk.exe inspect --brief && "$run" build/win/yvk.exe inspect --brief dist/YVKRectPlugin.dll) \
  >"$scratch/inspect.txt" 2>&1 || fail "inspect in the copy failed"
want="($(windows "$copy/dist")\\"
dlls=$(ls "$copy/dist"/*.dll | wc -l)
[ "$(wc -l <"$scratch/inspect.txt")" -eq $((dlls + 1)) ] && ! grep -vqF "$want" "$scratch/inspect.txt" ||
  { fail "not every DLL came from the copy's dist/ ($want):"; cat "$scratch/inspect.txt"; }

# The copied build folder belongs to the original tree: configuring the copy replaces it, and a
# folder of its own is kept the next time.
(cd "$copy" && ./tools/build.sh --configure-only) >"$scratch/configure.txt" 2>&1 || fail "configuring the copy failed"
grep -q "build/win was configured for the tree in" "$scratch/configure.txt" || fail "the stale build/win was not noticed"
grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$copy" "$copy/build/win/CMakeCache.txt" || fail "build/win is not the copy's"
touch "$copy/build/win/kept"
(cd "$copy" && ./tools/build.sh --configure-only) >"$scratch/configure.txt" 2>&1 || fail "configuring the copy again failed"
[ -f "$copy/build/win/kept" ] && ! grep -q "was configured for" "$scratch/configure.txt" ||
  fail "a build folder of the copy's own was replaced"
[ $status -eq 0 ] && rm -rf "$scratch" || cat "$scratch/configure.txt"
exit $status
