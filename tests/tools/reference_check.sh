#!/bin/sh
# Writes the reference from the built DLLs and fails when the committed one differs.
#   reference_check.sh <wine-run.sh> <yvk.exe> <committed reference.md> <scratch file>
run=$1 yvk=$2 committed=$3 fresh=$4
"$run" "$yvk" reference "$fresh" || exit 1
if ! diff -u "$committed" "$fresh"; then
  echo "docs/reference.md differs from what the DLLs register: run yvk reference and commit it"
  exit 1
fi
