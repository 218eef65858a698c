#!/usr/bin/env bash
# Starts the tool on a virtual display, waits for its main window and writes a
# screenshot: how a headless machine sees the tool work.
# Usage: scripts/screenshot.sh TARVELO_EXE OUTPUT_PNG [LIST_FILE]
set -euo pipefail
exe="$1"
output="$2"
list="${3:-}"
here="$(cd "$(dirname "$0")" && pwd)"

display=":$((90 + RANDOM % 9))"
Xvfb "$display" -screen 0 1024x640x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY="$display"

args=()
[[ -n "$list" ]] && args+=("$list")
"$here/wine-run.sh" "$exe" "${args[@]}" </dev/null >/dev/null 2>&1 &
tool=$!

for _ in $(seq 300); do
  xwininfo -root -tree 2>/dev/null | grep -q '"Tarvelo"' && break
  sleep 0.1
done
sleep 2  # let the list paint
import -display "$display" -window root "$output"
kill "$tool" 2>/dev/null || true
/usr/lib/wine/wineserver -k 2>/dev/null || true
echo "screenshot written to $output"
