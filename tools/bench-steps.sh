# Steps shared by the benchmark scripts, which source this file from the repository's root.
#   bench_build TARGET   configures the build folders as tools/build.sh does (one configured for
#                        another copy of the tree is replaced), then builds TARGET ($jobs in parallel)
#   bench_wine_start     starts the Wine server and display of $WINE_BUILD_DIR
#   bench_wine_stop      stops them again, only if bench_wine_start started them (also done on exit)

bench_build() {
  ./tools/build.sh --configure-only
  cmake --build build/win -j"$jobs" --target "$1"
}

bench_wine_start() {
  bench_started=yes
  pidfile="$WINE_BUILD_DIR/xvfb.pid"
  if [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null; then bench_started=no; fi
  tools/wine-run.sh --start
  trap bench_wine_stop EXIT
}

bench_wine_stop() {
  trap - EXIT
  if [ "$bench_started" = yes ]; then tools/wine-run.sh --stop; fi
  bench_started=no
}
