#!/usr/bin/env bash
# Pictures the main window with a loaded list and the processing window, under Wine on
# a virtual display: docs/screenshot-main.png and docs/screenshot-processing.png.
# Usage: scripts/screenshots.sh [win64 build folder] [output folder]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build/win64}"
out="${2:-$here/docs}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A small list with Chinese names, in GBK as the tool writes it.
printf '%s\r\n' '<?xml version="1.0" encoding="gb18030"?>' '<UpdateList>' \
  $'\t<Param FileName="Tarvelo.exe" MD5="3F2A6C1B9E8D7F60514A3B2C1D0E9F87" Size="1264251"/>' \
  $'\t<Param FileName="VF.dll" MD5="9B1E47D2C3A85F6E0D4C7B2A19E8F306" Size="19456"/>' \
  $'\t<Param FileName="数据\\配置文件.ini" MD5="D41D8CD98F00B204E9800998ECF8427E" Size="0"/>' \
  $'\t<Param FileName="资源\\界面\\皮肤.pak" MD5="0CC175B9C0F1B6A831C399E269772661" Size="3221225472"/>' \
  $'\t<Param FileName="资源\\声音\\提示音.wav" MD5="7215EE9C7D9DC229D2921A40E899EC5F" Size="48213"/>' \
  | sed '$ s/\r$//' > "$work/list.utf8"
printf '</UpdateList>' >> "$work/list.utf8"
iconv -f UTF-8 -t GBK "$work/list.utf8" > "$work/UpdateListData.xml"
mkdir -p "$work/发布/资源"
echo x > "$work/发布/更新说明.txt"

winpath() { echo "Z:${1//\//\\}"; }
export TARVELO_SCREENSHOT_LIST="$(winpath "$work/UpdateListData.xml")"
export TARVELO_SCREENSHOT_SOURCES="$(winpath "$work/发布/资源")"$'\r\n'"$(winpath "$work/发布/更新说明.txt")"$'\r\n'
export TARVELO_SCREENSHOT_DIR="$(winpath "$work")"
"$here/scripts/wine-run.sh" "$build/tests/tarvelo_win_tests.exe" --gtest_also_run_disabled_tests \
  --gtest_filter='Screenshot.*' >/dev/null
mkdir -p "$out"
convert "$work/screenshot-main.bmp" "$out/screenshot-main.png"
convert "$work/screenshot-processing.bmp" "$out/screenshot-processing.png"
echo "$out/screenshot-main.png"
echo "$out/screenshot-processing.png"
