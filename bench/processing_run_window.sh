#!/usr/bin/env bash
# Writes the 2 GiB tree (200 files of 1-20 MiB), then under Wine: times
# `tarvelo-cli scan --jobs 2` on it and `tarvelo-cli --version` (Wine's start), runs the
# tool's processing run over it through the real windows (the disabled ProcessingRun
# timing run) RUNS times, and prints the ratios with and without Wine's start.
# Usage: bench/processing_run_window.sh [WIN64_BUILD] [RUNS]
set -euo pipefail
build="$(realpath "${1:-build/win64}")"
runs="${2:-5}"
here="$(dirname "$(realpath "$0")")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$here/make_trees.py" "$work" 200 20 0
cat "$work"/large/* >/dev/null

wine_path() { printf 'Z:%s' "${1//\//\\}"; }
run="$here/../scripts/wine-run.sh"
tree="$(wine_path "$work/large")"
"$run" "$build/tarvelo-cli.exe" --version >/dev/null  # start Wine once

hyperfine --warmup 1 --runs "$runs" --export-json "$work/cli.json" \
  -n scan "$run $build/tarvelo-cli.exe scan '$tree' --jobs 2 --quiet" \
  -n start "$run $build/tarvelo-cli.exe --version" >&2

for _ in $(seq "$runs"); do
  if ! TARVELO_BENCH_TREE="$tree" "$run" "$build/tests/tarvelo_win_tests.exe" \
    --gtest_also_run_disabled_tests --gtest_filter='ProcessingRun.*' >"$work/once.txt"; then
    cat "$work/once.txt" >&2
    exit 1
  fi
  grep '^rows' "$work/once.txt" | tee -a "$work/window.txt" >&2
done

python3 - "$work/cli.json" "$work/window.txt" <<'PY'
import json, re, statistics, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
times = [float(re.search(r"([\d.]+) s", l).group(1)) for l in open(sys.argv[2], encoding="utf-8")]
scan, start = results["scan"]["mean"], results["start"]["mean"]
lo, hi = min(results["scan"]["times"]), max(results["scan"]["times"])
window = statistics.mean(times)
print(f"tarvelo-cli scan --jobs 2: {scan:.3f} s a run ({lo:.3f}-{hi:.3f}), "
      f"{scan - start:.3f} s past Wine's start of {start:.3f} s")
print(f"processing run through the window: {window:.3f} s ({min(times):.3f}-{max(times):.3f}, {len(times)} runs)")
print(f"ratio: {window / scan:.2f} x scan, {window / (scan - start):.2f} x scan past start")
PY
