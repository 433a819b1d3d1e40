#!/bin/sh
# The main job: set up, build every deliverable into dist/, print what each one registers, and run a
# short demonstration of the picture operations on a generated picture, writing into out/.
set -e
cd "$(dirname "$0")/.."
./tools/setup.sh
./tools/build.sh
export WINE_BUILD_DIR="$PWD/build/win"
run="./tools/wine-run.sh"
$run --start
trap '$run --stop' EXIT
for dll in dist/*.dll; do $run build/win/yvk.exe inspect "$(basename "$dll")"; done
mkdir -p out
$run build/win/yvk.exe pattern out/source.png 241 161
while read -r name call; do
  $run build/win/yvk.exe apply YVKPicturePlugin.dll out/source.png "out/$name.png" "$call"
done <<'LIST'
clone CloneYVK
rotate90 Rotate90YVK
rotate30 RotateYVK(30, &cFFFFFF)
rotate200 RotateYVK(200, &c3366CC)
mirror HMirrorYVK
scale-box ScaleYVK(80, 60, false)
scale-cubic ScaleYVK(600, 400, true)
contrast ChangeContrastYVK(0.5)
brightness ChangeBrightnessAbsoluteYVK(40)
invert InvertYVK(40, 30, 120, 90)
autolevel AutoLevelYVK
LIST
echo "results in out/"
