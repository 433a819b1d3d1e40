#!/bin/sh
# Builds the picture benchmark, times our operations under Wine (on reused pixel memory and on fresh
# pictures) and then the peer libraries' nearest jobs natively, in one run; prints the comparison
# table and draws it as a chart.
#   tools/bench.sh [--runs N] [--rounds R] [--pictures-only]
# After the picture table, tools/bench-utilities.sh times the system and stream
# plug-ins and tools/bench-directorysize.sh the directory walk against its peers (about a quarter of
# an hour, mostly Wine's own dir /s); --pictures-only leaves both out.
# Each round (3 by default) times ours and then the peers; every figure of the table is the best of its
# rounds, so that a noisy spell of the machine in one round decides no comparison.
# Environment:
#   PEERS_PY        the peer script (default: bench/peers.py)
#   WINE_BUILD_DIR  Wine prefix and display of this build folder (default: build/win)
#   BENCH_OUT       where the figures are kept (default: build/bench): ours-R.jsonl, peers-R.json per
#                   round R, table.md, chart.png (copied to docs/benchmark.png for the README)
#   JOBS            build parallelism (default: nproc)
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
runs=7
rounds=3
others=yes
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --pictures-only) others=no; shift ;;
    *) echo "usage: tools/bench.sh [--runs N] [--rounds R] [--pictures-only]" >&2; exit 2 ;;
  esac
done
peers=${PEERS_PY:-$root/bench/peers.py}
out=${BENCH_OUT:-$root/build/bench}
case "$out" in /*) ;; *) out=$root/$out ;; esac
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
export WINE_BUILD_DIR=${WINE_BUILD_DIR:-$root/build/win}
[ -f "$peers" ] || { echo "bench: no peer script at $peers (set PEERS_PY)" >&2; exit 1; }
mkdir -p "$out"

# Prerequisites: the build's own, then the peers' and the chart's (numpy, OpenCV, libyuv and
# matplotlib needed; Pillow taken when it can be had).
sh tools/setup.sh
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
need=""
for p in python3-numpy python3-opencv libyuv0 python3-matplotlib; do have "$p" || need="$need $p"; done
want=""
for p in python3-pil; do have "$p" || want="$want $p"; done
if [ -n "$need$want" ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -q
  [ -z "$need" ] || DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $need
  for p in $want; do
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "$p" ||
      echo "bench: optional $p not installed; peers.py skips it" >&2
  done
fi

# Build the benchmark (and through it the picture deliverable).
. tools/bench-steps.sh
bench_build picture_bench

# Ours, under Wine. The Wine server and display are stopped afterwards only if this run started them.
bench_wine_start
rm -f "$out"/ours*.jsonl "$out"/peers*.json
oursFiles="" peersFiles=""
round=1
while [ "$round" -le "$rounds" ]; do
  # Ours, both memory modes in one process run (rows X and X_fresh).
  tools/wine-run.sh build/win/picture_bench.exe --runs "$runs" --json "Z:$out/ours-$round.jsonl"
  [ -s "$out/ours-$round.jsonl" ] || { echo "bench: picture_bench wrote no figures" >&2; exit 1; }
  # The peers, natively with Debian's interpreter (OpenBLAS settings of this machine off for numpy).
  env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE /usr/bin/python3 "$peers" \
    --only "$(/usr/bin/python3 bench/table.py --jobs)" --reps "$runs" \
    --json "$out/peers-$round.json" >"$out/peers-$round.txt"
  oursFiles="$oursFiles${oursFiles:+,}$out/ours-$round.jsonl"
  peersFiles="$peersFiles${peersFiles:+,}$out/peers-$round.json"
  round=$((round + 1))
done
bench_wine_stop

/usr/bin/python3 bench/table.py "$oursFiles" "$peersFiles" | tee "$out/table.md"
/usr/bin/python3 bench/chart.py "$oursFiles" "$peersFiles" "$out/chart.png" docs/benchmark.png
echo "bench: table in $out/table.md (the last one is kept in docs/benchmark.md), chart in $out/chart.png and docs/benchmark.png"
if [ "$others" = yes ]; then
  tools/bench-utilities.sh --rounds "$rounds"
  tools/bench-directorysize.sh --rounds "$rounds"
fi
