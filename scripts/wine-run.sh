#!/usr/bin/env bash
# Runs a Windows x86_64 program under Wine with a virtual display. Used as the
# emulator of the win64 build, so ctest runs Windows test binaries through it.
set -euo pipefail

export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-tarvelo}"
export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
wine=/usr/lib/wine/wine64

# Wine maps file names through the Unix locale: under a plain ASCII one (no locale set,
# as on a minimal system) a Chinese name cannot be created. Keep the caller's locale
# when it is UTF-8.
if [[ "$(locale charmap 2>/dev/null)" != "UTF-8" ]]; then
  export LC_ALL=C.UTF-8
fi
wineserver=/usr/lib/wine/wineserver

if [[ -z "${DISPLAY:-}" ]]; then
  export DISPLAY=:97
  if ! xdpyinfo -display "$DISPLAY" >/dev/null 2>&1; then
    Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
    for _ in $(seq 50); do xdpyinfo -display "$DISPLAY" >/dev/null 2>&1 && break; sleep 0.1; done
  fi
fi

if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  "$wine" wineboot --init </dev/null >/dev/null 2>&1 || true
  # Without a window manager Wine waits 2 s for every hidden or closed window.
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1 || true
fi

# The tool's texts are Chinese: link the UI fonts to a CJK font, so texts render and
# measure the same in every window (without it Wine's fallback changes widths midway).
if ! grep -q 'wqy-microhei' "$WINEPREFIX/system.reg" 2>/dev/null; then
  for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif"; do
    "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v "$face" \
      /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f </dev/null >/dev/null 2>&1 || true
  done
fi

# Title bars and scroll bars draw their glyphs with Wine's symbol font, Marlett (from
# fonts-wine). This Wine does not look for it in its own data folder, only in the
# prefix's Fonts folder: without it the buttons show the letters 0, 1 and r.
marlett=/usr/share/wine/fonts/marlett.ttf
fonts="$WINEPREFIX/drive_c/windows/Fonts"
if [[ -f "$marlett" && -d "$fonts" && ! -f "$fonts/marlett.ttf" ]]; then
  cp "$marlett" "$fonts/marlett.ttf"
fi

# Start the server and Wine's own services detached from our output: a service that
# inherited a pipe would keep it open long after the program ended. The persistent
# server makes later starts take well under a second.
"$wineserver" -p </dev/null >/dev/null 2>&1 || true
"$wine" wineboot </dev/null >/dev/null 2>&1 || true
exec "$wine" "$@"
