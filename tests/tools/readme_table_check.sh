#!/bin/sh
# Writes the reference from the built DLLs and fails when the README's plug-in table differs from
# the one that reference and the DLLs' imports give.
#   readme_table_check.sh <wine-run.sh> <yvk.exe> <dist folder> <scratch file>
run=$1 yvk=$2 dist=$3 fresh=$4
root=$(cd "$(dirname "$0")/../.." && pwd)
"$run" "$yvk" reference "$fresh" 2>/dev/null || exit 1
python3 "$root/tools/plugin_table.py" --check --reference "$fresh" --dist "$dist"
