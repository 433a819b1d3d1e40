#!/bin/sh
# Runs every examples/*.bas in a scratch folder (where it may write files) and compares what it prints,
# and its exit code, with examples/<name>.out. A line "' yvk-run: <options>" in a script gives the
# options that yvk run needs for it (such as --answer 6 where a message box would wait for a click).
#   examples.sh <wine-run.sh> <yvk.exe> <examples folder> <scratch folder>
run=$1 yvk=$2 examples=$3 scratch=$4
status=0
count=0
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
for script in "$examples"/*.bas; do
  [ -e "$script" ] || continue
  name=$(basename "$script" .bas)
  count=$((count + 1))
  options=$(sed -n "s/^' yvk-run: //p" "$script" | head -n 1)
  (cd "$scratch" && "$run" "$yvk" run $options "$script") >"$scratch/$name.actual" 2>"$scratch/$name.errors"
  code=$?
  if [ $code -ne 0 ]; then
    echo "$name: exit code $code"; cat "$scratch/$name.errors"; status=1
  elif ! diff -u "$examples/$name.out" "$scratch/$name.actual"; then
    echo "$name: output differs from $name.out"; status=1
  else
    echo "$name: ok"
  fi
done
[ $count -gt 0 ] || { echo "no examples in $examples"; exit 1; }
exit $status
