#!/usr/bin/env bash
# Runs a Windows x86_64 program under Wine with a virtual display. Used as the
# emulator of the win64 build, so ctest runs Windows test binaries through it.
# A running Xvfb and wineserver (scripts/wine-session.sh) are reused.
set -euo pipefail

export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-tarvelo}"
export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
wine=/usr/lib/wine/wine64

if [[ -z "${DISPLAY:-}" ]]; then
  export DISPLAY=:97
  if ! xdpyinfo -display "$DISPLAY" >/dev/null 2>&1; then
    Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    for _ in $(seq 50); do xdpyinfo -display "$DISPLAY" >/dev/null 2>&1 && break; sleep 0.1; done
  fi
fi

if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  "$wine" wineboot --init >/dev/null 2>&1 || true
  # Without a window manager Wine waits 2 s for every hidden or closed window.
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver -w || true
fi

# One wineserver stays alive between runs; later starts take well under a second.
/usr/lib/wine/wineserver -p >/dev/null 2>&1 || true
exec "$wine" "$@"
