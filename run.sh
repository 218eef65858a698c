#!/usr/bin/env bash
# Installs what is missing, builds, and starts the tool. With arguments it runs
# tarvelo-cli with them instead.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
cd "$root"

./scripts/deps.sh >&2
if (($#)); then
  cmake --preset native >/dev/null
  cmake --build --preset native --target tarvelo-cli >&2
  exec "$root/build/native/tarvelo-cli" "$@"
fi

cmake --preset win64 >/dev/null
cmake --build --preset win64 --target Tarvelo >&2
export WINEPREFIX="${WINEPREFIX:-$root/build/wine-prefix}"
if [[ -z "${DISPLAY:-}" ]]; then
  exec ./scripts/screenshot.sh "$root/build/win64/Tarvelo.exe" "$root/build/tarvelo-screenshot.png"
fi
exec ./scripts/wine-run.sh "$root/build/win64/Tarvelo.exe"
