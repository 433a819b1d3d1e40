#!/bin/sh
# The main job: set up, build every deliverable into dist/, package them (dist/YVK-plugins-<version>.zip),
# print a line for each DLL (its version and what it registers), run every example script and show its
# output with its verdict against its .out, and run a short demonstration of the picture operations on a
# generated picture, writing the pictures and a page that shows them (out/index.html) into out/. Exits with 1 when an example differs.
set -e
cd "$(dirname "$0")/.."
./tools/setup.sh
# The build's own output goes to a log, shown only when the build fails.
mkdir -p out
echo "== building (log in out/build.log)"
./tools/build.sh >out/build.log 2>&1 || { tail -n 40 out/build.log; echo "build failed: the whole log is in out/build.log"; exit 1; }
python3 tools/package.py
export WINE_BUILD_DIR="$PWD/build/win"
run="./tools/wine-run.sh"
yvk="$PWD/build/win/yvk.exe"
$run --start
trap '$run --stop' EXIT
echo "== the plug-ins in dist/ (all that each registers: yvk inspect, as README.md's \"Running a script by hand\" shows)"
$run "$yvk" inspect --brief
echo

# Every example, run in out/examples/ where it may write its files, with the options its
# "' yvk-run:" line asks for; its output is compared with examples/<name>.out.
mkdir -p out/examples
differ=""
for script in "$PWD"/examples/*.bas; do
  name=$(basename "$script" .bas)
  echo "== $name.bas"
  options=$(sed -n "s/^' yvk-run: //p" "$script" | head -n 1)
  code=0
  (cd out/examples && "../../$run" "$yvk" run $options "$script") >"out/examples/$name.actual" || code=$?
  cat "out/examples/$name.actual"
  if [ $code -ne 0 ]; then
    echo "-- $name.bas: FAILED with exit code $code"; differ="$differ $name"
  elif ! diff -u "examples/$name.out" "out/examples/$name.actual" >"out/examples/$name.diff"; then
    echo "-- $name.bas: DIFFERS from examples/$name.out:"; cat "out/examples/$name.diff"; differ="$differ $name"
  else
    echo "-- $name.bas: as examples/$name.out"
  fi
  echo
done

# HTML text of a call: & < > and " escaped.
html() { printf '%s' "$1" | sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' -e 's/"/\&quot;/g'; }

$run "$yvk" pattern out/source.png 241 161
page=out/index.html
cat > "$page" <<'HEAD'
<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>YVKPicturePlugin: picture operations</title>
<style>
body { font-family: sans-serif; margin: 2em; }
.row { display: flex; gap: 1.5em; align-items: flex-start; margin-bottom: 1.5em; }
figure { margin: 0; }
figcaption { margin-top: 0.3em; }
img { border: 1px solid #bbb; }
</style>
</head>
<body>
<h1>YVKPicturePlugin: picture operations</h1>
<p>Each result beside the source picture (<code>yvk pattern out/source.png 241 161</code>), captioned with the
call that made it (<code>yvk apply YVKPicturePlugin.dll out/source.png out/&lt;name&gt;.png '&lt;call&gt;'</code>).</p>
HEAD
while read -r name call; do
  $run "$yvk" apply YVKPicturePlugin.dll out/source.png "out/$name.png" "$call"
  cat >> "$page" <<ROW
<div class="row">
<figure><img src="source.png" alt="source picture"><figcaption>source</figcaption></figure>
<figure><img src="$name.png" alt="result of $(html "$call")"><figcaption><code>$(html "$call")</code></figcaption></figure>
</div>
ROW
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
printf '</body>\n</html>\n' >> "$page"
echo "gallery of the picture operations: $PWD/$page"
if [ -n "$differ" ]; then
  echo "examples that differ from their .out:$differ"
  exit 1
fi
