#!/bin/sh
# Runs every plug-in's main operations in a loop under Wine (tools/soak.cpp) for M minutes, sampling
# every few seconds the process's handle, GDI and USER object counts, its private bytes and the
# stand-in host's live objects; fails when any of them grows beyond its small bound after the warm-up
# (the first minute, or the first third of a run shorter than two minutes), printing the samples.
#   tools/soak.sh [--minutes M] [--seconds S] [--no-build] [driver options]
# M defaults to 2; --seconds gives the time in seconds instead; --no-build runs the driver as built.
# The driver's own options pass through: --iterations N (at least N passes), --interval S, --warmup S,
# --only STEP,... (some of the operations) and --leak KIND,... (a count made to grow on purpose).
# Environment:
#   WINE_BUILD_DIR  the Windows build folder with its Wine prefix and display (default: build/win)
#   JOBS            build parallelism (default: 4)
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
usage() {
  echo "usage: tools/soak.sh [--minutes M] [--seconds S] [--no-build] [--iterations N] [--interval S]" \
    "[--warmup S] [--only STEP,...] [--leak KIND,...]" >&2
  exit 2
}
number() { case "$1" in ''|.|*[!0-9.]*|*.*.*) usage ;; esac; }
seconds=120
build=yes
pass=""
while [ $# -gt 0 ]; do
  case "$1" in
    --minutes) [ $# -ge 2 ] || usage; number "$2"; seconds=$(awk "BEGIN { print $2 * 60 }"); shift 2 ;;
    --seconds) [ $# -ge 2 ] || usage; number "$2"; seconds=$2; shift 2 ;;
    --no-build) build=no; shift ;;
    --iterations|--interval|--warmup) [ $# -ge 2 ] || usage; number "$2"; pass="$pass $1 $2"; shift 2 ;;
    --only|--leak) [ $# -ge 2 ] || usage; case "$2" in *[!a-z,]*|'') usage ;; esac; pass="$pass $1 $2"; shift 2 ;;
    *) usage ;;
  esac
done
export WINE_BUILD_DIR=${WINE_BUILD_DIR:-$root/build/win}
bin=$WINE_BUILD_DIR
if [ "$build" = yes ]; then
  # The tree's own build folder is configured as tools/build.sh does it, afresh when it was configured
  # for another tree (a copy or a move); another folder is configured here on first use.
  if [ "$(cd "$bin" 2>/dev/null && pwd -P)" = "$(pwd -P)/build/win" ] || [ "$bin" = "$root/build/win" ]; then
    ./tools/build.sh --configure-only
  elif [ ! -f "$bin/CMakeCache.txt" ]; then
    cmake -S . -B "$bin" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake --build "$bin" -j"${JOBS:-4}" --target soak
fi
[ -f "$bin/soak.exe" ] || { echo "soak: no $bin/soak.exe; build it first" >&2; exit 1; }

# The Wine server and display are stopped afterwards only if this run started them.
# A scratch folder of this run's own, so that runs at the same time keep apart.
scratch=$WINE_BUILD_DIR/soak/run-$$
started=no
pidfile="$WINE_BUILD_DIR/xvfb.pid"
if ! { [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null; }; then
  started=yes
  tools/wine-run.sh --start
fi
trap 'rm -rf "$scratch"; [ "$started" = no ] || tools/wine-run.sh --stop' EXIT
mkdir -p "$scratch"
status=0
# $pass holds only options, numbers and lower-case names, split on purpose.
# shellcheck disable=SC2086
tools/wine-run.sh "$bin/soak.exe" --seconds "$seconds" $pass "Z:$(printf %s "$scratch" | tr / '\\')" || status=$?
exit $status
