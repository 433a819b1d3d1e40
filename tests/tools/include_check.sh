#!/bin/sh
# The include check on a small tree of its own: includes of another deliverable's folder, written
# relative to the file or to the top folder, fail with file and line, and so does frame/ including a
# deliverable's code; includes of the file's own folder, of frame/ and of system headers pass.
#   include_check.sh <check-includes.sh> <scratch folder>
check=$1
tree=$2
rm -rf "$tree"
for folder in picture picture/kernels display system streams filesystem lookup interface frame; do
  mkdir -p "$tree/$folder"
done
put() { printf "$2" > "$tree/$1"; }
put picture/rows.h '#pragma once\n'
put frame/shared.h '#pragma once\n'
put frame/shared.cpp '#include "shared.h"\n#include "../frame/shared.h"\n'
put system/own.h '#pragma once\n'
put filesystem/walk.h '#pragma once\n'
# Allowed: the own folder (also through ".."), frame/, system headers, a commented-out line.
put picture/kernels/blend.h '#pragma once\n#include "../rows.h"\n#include <stdint.h>\n'
put picture/ppic.cpp '#include "kernels/blend.h"\n#include "../frame/shared.h"\n#include <windows.h>\n'
put system/misc.cpp '#include "own.h"\n#include "../system/own.h"\n// #include "../picture/rows.h"\n'
put lookup/lookup.cpp '#include "frame/shared.h"\n#include "no_such_header.h"\n'
# Refused.
put system/volumes.cpp '#include "own.h"\n\n#include "../picture/rows.h"\n'
put streams/file_sizes.cpp '#include <string.h>\n#include "system/own.h"\n'
put display/fading.cpp '  #  include   "../filesystem/walk.h"\n'
put interface/alert.h '#include "../picture/kernels/../rows.h"\n'
put frame/entry.cpp '#include "shared.h"\n#include "../system/own.h"\n'

expected='display/fading.cpp:1: includes "../filesystem/walk.h", code of filesystem/; shared code belongs in frame/
frame/entry.cpp:2: includes "../system/own.h", code of system/; frame/ is compiled into every plug-in
interface/alert.h:1: includes "../picture/kernels/../rows.h", code of picture/; shared code belongs in frame/
streams/file_sizes.cpp:2: includes "system/own.h", code of system/; shared code belongs in frame/
system/volumes.cpp:3: includes "../picture/rows.h", code of picture/; shared code belongs in frame/'

status=0
output=$(sh "$check" "$tree")
code=$?
if [ "$code" -ne 1 ] || [ "$output" != "$expected" ]; then
  echo "a tree with five foreign includes: exit $code, output:"
  echo "$output"
  echo "expected exit 1 and:"
  echo "$expected"
  status=1
fi

# Without them the tree passes, silently.
rm "$tree/system/volumes.cpp" "$tree/streams/file_sizes.cpp" "$tree/display/fading.cpp" "$tree/interface/alert.h" \
   "$tree/frame/entry.cpp"
output=$(sh "$check" "$tree")
code=$?
if [ "$code" -ne 0 ] || [ -n "$output" ]; then
  echo "a clean tree: exit $code, output:"
  echo "$output"
  status=1
fi

# A tree without the deliverable folders is an error, not a pass.
rm -r "$tree/lookup"
sh "$check" "$tree" >/dev/null
code=$?
if [ "$code" -ne 2 ]; then
  echo "a tree without lookup/: exit $code, expected 2"
  status=1
fi
exit $status
