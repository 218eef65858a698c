#!/usr/bin/env bash
# The tool's digest cache through the real windows under Wine: writes the 2 GiB tree
# (200 files of 1-20 MiB), empties the tool's cache folder, runs 开始处理 over the tree
# once (every file read), rewrites one file, and runs it again (that file read, the rest
# from the cache); prints both times and their ratio.
# Usage: bench/processing_rerun_window.sh [WIN64_BUILD]
set -euo pipefail
build="$(realpath "${1:-build/win64}")"
here="$(dirname "$(realpath "$0")")"
export WINEPREFIX="${WINEPREFIX:-$here/../build/wine-prefix}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$here/make_trees.py" "$work" 200 20 0
wine_path() { printf 'Z:%s' "${1//\//\\}"; }
run="$here/../scripts/wine-run.sh"
"$run" "$build/tarvelo-cli.exe" --version >/dev/null  # start Wine once
rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/Local/Tarvelo

once() {
  TARVELO_BENCH_TREE="$(wine_path "$work/large")" "$run" "$build/tests/tarvelo_win_tests.exe" \
    --gtest_also_run_disabled_tests --gtest_filter='ProcessingRun.*' | grep '^rows' | tee -a "$work/times.txt" >&2
}
# Files written in the last few seconds are not cached yet (their time may still change).
sleep 4
once
changed="$(find "$work/large" -type f | sort | head -n 1)"
printf 'changed' | dd of="$changed" bs=1 seek=100 conv=notrunc status=none
sleep 4
once

python3 - "$work/times.txt" <<'PY'
import re, sys
first, second = [float(re.search(r"开始处理 ([\d.]+) s", l).group(1)) for l in open(sys.argv[1], encoding="utf-8")]
print(f"first run {first:.3f} s, second run with one file changed {second:.3f} s: {second / first:.3f}x")
PY
