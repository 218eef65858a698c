#!/usr/bin/env bash
# 校验文件夹… with a warm cache against tarvelo-cli verify --cache of the same list and
# folder: 20,000 files of 1-16 KiB (bench/make_trees.py), their list made by scan. Times
#   native CLI:   verify --cache, and verify --extra --cache (what the tool does)
#   win64 CLI:    the same under Wine (each run pays Wine's start-up)
#   the tool:     校验文件夹… through the real menu under Wine, in-process (no start-up)
# and prints each and the tool's ratio to the win64 CLI's. Every cache is warmed first.
# Usage: bench/verify_folder_window.sh [NATIVE_BUILD] [WIN64_BUILD] [FILES]
set -euo pipefail
native="$(realpath "${1:-build/native}")"
win64="$(realpath "${2:-build/win64}")"
files="${3:-20000}"
here="$(dirname "$(realpath "$0")")"
export WINEPREFIX="${WINEPREFIX:-$here/../build/wine-prefix}"
run="$here/../scripts/wine-run.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$here/make_trees.py" "$work" 0 1 "$files"
tree="$work/small"
"$native/tarvelo-cli" scan "$tree" --root "$tree" -o "$work/list.xml" --quiet
wine_path() { printf 'Z:%s' "${1//\//\\}"; }
wtree="$(wine_path "$tree")"
wlist="$(wine_path "$work/list.xml")"
wcache="$(wine_path "$work/win.cache")"
# The cache keeps only files whose last write lies a few seconds back.
sleep 4
"$run" "$win64/tarvelo-cli.exe" --version >/dev/null  # start Wine once

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')" >&2
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
opts=(--warmup 2 --runs 10 --style basic -i)
hyperfine "${opts[@]}" --export-json "$work/cli.json" \
  -n native-verify-cache "$native/tarvelo-cli verify $work/list.xml --root $tree --cache $work/native.cache --quiet" \
  -n native-verify-extra-cache \
  "$native/tarvelo-cli verify $work/list.xml --root $tree --extra --cache $work/native.cache --quiet" \
  -n win64-verify-cache "$run $win64/tarvelo-cli.exe verify '$wlist' --root '$wtree' --cache '$wcache' --quiet" \
  -n win64-verify-extra-cache \
  "$run $win64/tarvelo-cli.exe verify '$wlist' --root '$wtree' --extra --cache '$wcache' --quiet" >&2

# The tool's own cache folder starts empty: its first run fills it, the others are warm.
rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/Local/Tarvelo
TARVELO_BENCH_TREE="$wtree" TARVELO_BENCH_LIST="$wlist" TARVELO_BENCH_RUNS=11 \
  "$run" "$win64/tests/tarvelo_win_tests.exe" --gtest_also_run_disabled_tests \
  --gtest_filter='VerifyFolderRun.*' | grep '^run' | tee "$work/tool.txt" >&2
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)" >&2

python3 - "$work" <<'PY'
import json, os, re, statistics, sys
work = sys.argv[1]
cli = {r["command"]: r for r in json.load(open(os.path.join(work, "cli.json")))["results"]}
runs = [float(re.search(r"校验文件夹 ([\d.]+) s", l).group(1)) for l in open(os.path.join(work, "tool.txt"), encoding="utf-8")]
warm = statistics.median(runs[1:])
for name, r in cli.items():
    print(f"{name}: median {r['median']:.3f} s")
print(f"tool 校验文件夹 (cold {runs[0]:.3f} s), warm median {warm:.3f} s")
for name in ("win64-verify-cache", "win64-verify-extra-cache", "native-verify-cache", "native-verify-extra-cache"):
    print(f"tool warm / {name}: {warm / cli[name]['median']:.3f}x")
PY
