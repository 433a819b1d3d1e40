#!/bin/sh
# Times the directory-size plug-in's walk under Wine beside the peers a user would reach for, on the
# same generated tree in the same run, and prints the comparison table.
#   tools/bench-directorysize.sh [--runs N] [--rounds R] [--dir-runs M]
# The tree (101 100 sparse files in 11 110 folders) is generated once into build/bench/dirsize-tree
# and reused. Each round times ours and Wine's "cmd /c dir /s /a" under Wine, then du and a Python
# os.scandir walk natively; every figure of the table is the best of its rounds.
# Environment:
#   WINE_BUILD_DIR  Wine prefix and display of this build folder (default: build/win)
#   BENCH_OUT       where the figures are kept (default: build/bench): dirsize-ours-R.jsonl,
#                   dirsize-peers-R.json per round R, dirsize-table.md
#   JOBS            build parallelism (default: 6)
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
runs=5
rounds=3
dirRuns=1
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --dir-runs) dirRuns=$2; shift 2 ;;
    *) echo "usage: tools/bench-directorysize.sh [--runs N] [--rounds R] [--dir-runs M]" >&2; exit 2 ;;
  esac
done
out=${BENCH_OUT:-$root/build/bench}
case "$out" in /*) ;; *) out=$root/$out ;; esac
jobs=${JOBS:-6}
export WINE_BUILD_DIR=${WINE_BUILD_DIR:-$root/build/win}
peers=bench/directorysize_peers.py
tree=$out/dirsize-tree
empty=$out/dirsize-empty
mkdir -p "$out" "$empty"
command -v du >/dev/null || { echo "bench: no du" >&2; exit 1; }

# Build the benchmark (and through it the deliverable), and make the tree if it is not there yet.
. tools/bench-steps.sh
bench_build directorysize_bench
/usr/bin/python3 "$peers" generate "$tree"
winTree="Z:$(printf %s "$tree" | tr / '\\')"
winEmpty="Z:$(printf %s "$empty" | tr / '\\')"

# The Wine server and display are stopped afterwards only if this run started them.
bench_wine_start
rm -f "$out"/dirsize-ours-*.jsonl "$out"/dirsize-peers-*.json
oursFiles="" peersFiles=""
round=1
while [ "$round" -le "$rounds" ]; do
  echo "bench: round $round of $rounds" >&2
  tools/wine-run.sh build/win/directorysize_bench.exe --runs "$runs" --dir-runs "$dirRuns" --empty "$winEmpty" \
    --json "Z:$out/dirsize-ours-$round.jsonl" "$winTree" 2>/dev/null
  [ -s "$out/dirsize-ours-$round.jsonl" ] || { echo "bench: directorysize_bench wrote no figures" >&2; exit 1; }
  /usr/bin/python3 "$peers" peers "$tree" "$runs" "$out/dirsize-peers-$round.json"
  oursFiles="$oursFiles${oursFiles:+,}$out/dirsize-ours-$round.jsonl"
  peersFiles="$peersFiles${peersFiles:+,}$out/dirsize-peers-$round.json"
  round=$((round + 1))
done
bench_wine_stop

/usr/bin/python3 "$peers" table "$oursFiles" "$peersFiles" | tee "$out/dirsize-table.md"
