#!/usr/bin/env bash
# `tarvelo-cli scan` over a tree of many small files against an earlier build (BEFORE)
# in one run, page cache warm: without a cache, and with a warm cache. Prints each
# command's best time and the ratio this build / BEFORE.
# Usage: bench/scan_tree_vs_before.sh BEFORE [CLI] [FILES] [JOBS]
set -euo pipefail
before="$(realpath "$1")"
cli="$(realpath "${2:-build/native/tarvelo-cli}")"
files="${3:-20000}"
jobs="${4:-2}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$(dirname "$0")/make_trees.py" "$work" 0 1 "$files"
find "$work/small" -type f -exec cat {} + >/dev/null
# A file written within the last seconds is not kept in a cache yet (scan/scan_digests.cpp).
sleep 4
# Each build keeps its own warm cache, written once before the timed runs.
"$before" scan "$work/small" --jobs "$jobs" --quiet --cache "$work/before.cache" >/dev/null
"$cli" scan "$work/small" --jobs "$jobs" --quiet --cache "$work/after.cache" >/dev/null

echo "cpu: $(lscpu | sed -n 's/^Model name: *//p'); $(nproc) cores; load average before: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
hyperfine --warmup 1 --runs 7 --style basic --export-json "$work/times.json" \
  -n before "$before scan $work/small --jobs $jobs --quiet" \
  -n after "$cli scan $work/small --jobs $jobs --quiet" \
  -n before-cached "$before scan $work/small --jobs $jobs --quiet --cache $work/before.cache" \
  -n after-cached "$cli scan $work/small --jobs $jobs --quiet --cache $work/after.cache" >&2

python3 - "$work/times.json" "$files" <<'PY'
import json, sys
times = {r["command"]: min(r["times"]) for r in json.load(open(sys.argv[1]))["results"]}
print(f"{sys.argv[2]} files, best of 7:")
for kind in ("", "-cached"):
    b, a = times["before" + kind], times["after" + kind]
    print(f"  scan{kind or ' (no cache)':12} before {b:.3f} s, after {a:.3f} s, after / before {a / b:.3f}")
PY
