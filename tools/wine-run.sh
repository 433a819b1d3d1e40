#!/bin/sh
# Runs a Windows program under 32-bit Wine with a prefix inside the build folder, on a virtual
# X display of its own so that screen capture sees real pixels.
#   wine-run.sh --start   creates the prefix, starts the virtual display and the Wine server
#   wine-run.sh --stop    stops the Wine server and the virtual display (by its process id)
#   wine-run.sh prog.exe args...
build=${WINE_BUILD_DIR:-$(pwd)}
# A display number of this build folder's own, so that several builds can test at once.
display=${YVK_DISPLAY:-:$(( $(printf %s "$build" | cksum | cut -d" " -f1) % 400 + 100 ))}
overrides="mscoree,mshtml=;winedbg.exe=d"
# Without a sound card the sound library prints a page of complaints on stderr each time the mixer is
# probed (GetSoundVolumeYVK); Wine's ALSA driver stays off then, and the mixer is absent as before.
ls /dev/snd/controlC* >/dev/null 2>&1 || overrides="$overrides;winealsa.drv=d"
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEARCH=win32 WINEDLLOVERRIDES="$overrides"
export DISPLAY="$display"
pidfile="$build/xvfb.pid"
case "$1" in
  --start)
    if [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null; then :; else
      Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
      echo $! > "$pidfile"
      sleep 1
    fi
    mkdir -p "$WINEPREFIX"; wineboot -i >/dev/null 2>&1; wineserver -w; exit 0 ;;
  --stop)
    wineserver -k 2>/dev/null
    [ -f "$pidfile" ] && kill "$(cat "$pidfile")" 2>/dev/null; rm -f "$pidfile"; exit 0 ;;
esac
exec wine "$@"
