#!/bin/sh
# Times the system and stream plug-ins under Wine beside the same work done without them, and the
# Python peers a user would reach for natively, in the same run, and prints the comparison table.
#   tools/bench-utilities.sh [--runs N] [--rounds R]
# Each round runs utilities_bench (ours, memcpy, the host's own creation of the results and the
# direct ReadFile / WriteFile calls, in one process under Wine) and then the peers natively; every
# figure of the table is the best of its rounds. The stream rows keep their files in the output
# folder while they run and delete them afterwards.
# Environment:
#   WINE_BUILD_DIR  Wine prefix and display of this build folder (default: build/win)
#   BENCH_OUT       where the figures are kept (default: build/bench): utilities-ours-R.jsonl,
#                   utilities-peers-R.json per round R, utilities-table.md, utilities-chart.png
#   JOBS            build parallelism (default: 4)
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
runs=5
rounds=3
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    *) echo "usage: tools/bench-utilities.sh [--runs N] [--rounds R]" >&2; exit 2 ;;
  esac
done
out=${BENCH_OUT:-$root/build/bench}
case "$out" in /*) ;; *) out=$root/$out ;; esac
jobs=${JOBS:-4}
export WINE_BUILD_DIR=${WINE_BUILD_DIR:-$root/build/win}
peers=bench/utilities_peers.py
mkdir -p "$out"
/usr/bin/python3 -c "import numpy" 2>/dev/null || { echo "bench: the peers need python3-numpy" >&2; exit 1; }

# Build the benchmark (and through it the three deliverables).
. tools/bench-steps.sh
bench_build utilities_bench
winOut="Z:$(printf %s "$out" | tr / '\\')"

# The Wine server and display are stopped afterwards only if this run started them.
bench_wine_start
rm -f "$out"/utilities-ours-*.jsonl "$out"/utilities-peers-*.json
oursFiles="" peersFiles=""
round=1
while [ "$round" -le "$rounds" ]; do
  echo "bench: round $round of $rounds" >&2
  tools/wine-run.sh build/win/utilities_bench.exe --runs "$runs" --json "$winOut\\utilities-ours-$round.jsonl" \
    "$winOut" 2>/dev/null
  [ -s "$out/utilities-ours-$round.jsonl" ] || { echo "bench: utilities_bench wrote no figures" >&2; exit 1; }
  /usr/bin/python3 "$peers" peers "$runs" "$out/utilities-peers-$round.json"
  oursFiles="$oursFiles${oursFiles:+,}$out/utilities-ours-$round.jsonl"
  peersFiles="$peersFiles${peersFiles:+,}$out/utilities-peers-$round.json"
  round=$((round + 1))
done
bench_wine_stop

# The chart needs matplotlib; without it the table is printed alone.
chart=""
if /usr/bin/python3 -c "import matplotlib" 2>/dev/null; then chart=$out/utilities-chart.png; fi
/usr/bin/python3 "$peers" table "$oursFiles" "$peersFiles" $chart | tee "$out/utilities-table.md"
