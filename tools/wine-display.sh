#!/usr/bin/env bash
# A virtual X display for the Windows test programs that create and paint windows: Wine
# needs a display for windows (without one it cannot create any), and these programs get a
# Wine prefix of their own, so that Wine's desktop in it always has that display.
#   tools/wine-display.sh start <state folder> <dpi> <prefix> [<dpi> <prefix>...] [--win10 <program>...]
#       starts Xvfb (once) and makes each prefix with its system DPI; the programs named after
#       --win10 are told they run on Windows 10 there (the others get the prefix's default, 7)
#   tools/wine-display.sh run <state folder> <command...>    runs the command on that display
#   tools/wine-display.sh stop <state folder> <prefix...>     stops Wine in the prefixes, then Xvfb
set -euo pipefail
action=$1
state=$2
shift 2

running() { [ -f "$state/pid" ] && kill -0 "$(cat "$state/pid")" 2>/dev/null; }

case "$action" in
  start)
    mkdir -p "$state"
    if ! running; then
      command -v Xvfb >/dev/null || { echo "Xvfb is needed for the window tests under Wine (package xvfb)" >&2; exit 1; }
      rm -f "$state/display" "$state/pid"
      # Large enough that every test window lies on the screen: Wine keeps no pixels off it.
      setsid Xvfb -displayfd 3 -screen 0 4096x3072x24 -nolisten tcp </dev/null >"$state/xvfb.log" 2>&1 \
        3>"$state/display" &
      echo $! >"$state/pid"
      for _ in $(seq 100); do
        [ -s "$state/display" ] && break
        sleep 0.1
      done
      [ -s "$state/display" ] || { echo "Xvfb did not start:" >&2; cat "$state/xvfb.log" >&2; exit 1; }
    fi
    export DISPLAY=":$(tr -d '[:space:]' <"$state/display")"
    prefixes=()
    while [ $# -ge 2 ] && [ "$1" != --win10 ]; do
      dpi=$1
      prefix=$2
      shift 2
      prefixes+=("$prefix")
      "$(dirname "$0")/wine-prefix.sh" "$prefix"
      if [ ! -f "$prefix/.ombrel-display-$dpi" ]; then
        # No window manager runs on the display: Wine's windows are its own (unmanaged), or it
        # waits for a window manager's answer at every window it shows or hides.
        WINEPREFIX="$prefix" WINEDEBUG=-all wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
        WINEPREFIX="$prefix" WINEDEBUG=-all wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
          /d "$dpi" /f >/dev/null
        WINEPREFIX="$prefix" wineserver -w
        touch "$prefix/.ombrel-display-$dpi"
      fi
      echo "Display $DISPLAY ready for $prefix at $dpi DPI"
    done
    [ "${1:-}" = --win10 ] && shift
    for program in "$@"; do
      for prefix in "${prefixes[@]}"; do
        [ -f "$prefix/.ombrel-win10-$program" ] && continue
        WINEPREFIX="$prefix" WINEDEBUG=-all wine reg add "HKCU\\Software\\Wine\\AppDefaults\\$program" /v Version \
          /d win10 /f >/dev/null
        WINEPREFIX="$prefix" wineserver -w
        touch "$prefix/.ombrel-win10-$program"
      done
    done
    ;;
  run)
    export DISPLAY=":$(tr -d '[:space:]' <"$state/display")"
    exec "$@"
    ;;
  stop)
    for prefix in "$@"; do
      WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
    done
    if running; then kill "$(cat "$state/pid")"; fi
    rm -f "$state/pid" "$state/display"
    ;;
  *)
    echo "usage: $0 start|run|stop <state folder> ..." >&2
    exit 2
    ;;
esac
