#!/bin/sh
# Runs a Windows program under 32-bit Wine with a prefix inside the build folder.
#   wine-run.sh --start   creates the prefix and starts the Wine server
#   wine-run.sh --stop    stops the Wine server
#   wine-run.sh prog.exe args...
build=${WINE_BUILD_DIR:-$(pwd)}
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEARCH=win32 WINEDLLOVERRIDES="mscoree,mshtml="
case "$1" in
  --start) mkdir -p "$WINEPREFIX"; wineboot -i >/dev/null 2>&1; wineserver -w; exit 0 ;;
  --stop) wineserver -k 2>/dev/null; exit 0 ;;
esac
exec wine "$@"
