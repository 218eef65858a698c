#!/usr/bin/env bash
# 比较列表… of two ROWS-row lists against tarvelo-cli diff of the same lists. The newer list
# differs from the older as a large release does: every 10th file changed, every 50th
# removed, every 100th moved to another folder, and 1 % new files. Times
#   native CLI:  diff OLD NEW
#   win64 CLI:   the same under Wine (each run pays Wine's start-up, timed alone too)
#   the tool:    比较列表… through the real menu under Wine, in-process: from the chosen
#                file to the window of differences painted with its rows
# and prints each and the tool's ratios.
# Usage: bench/compare_lists_window.sh [NATIVE_BUILD] [WIN64_BUILD] [ROWS]
set -euo pipefail
native="$(realpath "${1:-build/native}")"
win64="$(realpath "${2:-build/win64}")"
rows="${3:-1000000}"
here="$(dirname "$(realpath "$0")")"
export WINEPREFIX="${WINEPREFIX:-$here/../build/wine-prefix}"
run="$here/../scripts/wine-run.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$rows" <<'PY'
import hashlib, sys
work, rows = sys.argv[1], int(sys.argv[2])
exts = [".dll", ".exe", ".pak", ".ini", ".dat"]
def row(name, key, size):
    return f'\r\n\t<Param FileName="{name}" MD5="{hashlib.md5(key.encode()).hexdigest().upper()}" Size="{size}"/>'
old, new = [], []
for i in range(rows):
    name = f"bin\\Module{i % 53}\\sub{i % 7}\\file_{i}{exts[i % 5]}"
    size = i * 7919 % 50000000
    old.append(row(name, str(i), size))
    if i % 50 == 1:
        continue  # removed
    if i % 100 == 3:
        new.append(row(name.replace("bin\\", "lib\\", 1), str(i), size))  # moved
    elif i % 10 == 0:
        new.append(row(name, f"{i}+", size + 1))  # changed
    else:
        new.append(row(name, str(i), size))
for i in range(rows // 100):
    new.append(row(f"bin\\New{i % 11}\\added_{i}.dll", f"new{i}", i * 131))
for name, body in (("old.xml", old), ("new.xml", new)):
    text = '<?xml version="1.0" encoding="gb18030"?>\r\n<UpdateList>' + "".join(body) + "\r\n</UpdateList>"
    open(f"{work}/{name}", "wb").write(text.encode("gbk"))
PY
printf '<?xml version="1.0" encoding="gb18030"?>\r\n<UpdateList/>' >"$work/empty.xml"
wine_path() { printf 'Z:%s' "${1//\//\\}"; }
wold="$(wine_path "$work/old.xml")"
wnew="$(wine_path "$work/new.xml")"
wempty="$(wine_path "$work/empty.xml")"
"$run" "$win64/tarvelo-cli.exe" --version >/dev/null  # start Wine once

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')" >&2
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
# diff's status is 1 when the lists differ.
opts=(--warmup 1 --runs 5 --style basic -i)
hyperfine "${opts[@]}" --export-json "$work/cli.json" \
  -n native-diff "$native/tarvelo-cli diff $work/old.xml $work/new.xml" \
  -n win64-diff "$run $win64/tarvelo-cli.exe diff '$wold' '$wnew'" \
  -n win64-start "$run $win64/tarvelo-cli.exe diff '$wempty' '$wempty'" >&2

TARVELO_BENCH_OLD="$wold" TARVELO_BENCH_NEW="$wnew" TARVELO_BENCH_RUNS=5 \
  "$run" "$win64/tests/tarvelo_win_tests.exe" --gtest_also_run_disabled_tests \
  --gtest_filter='CompareListsBenchmark.*' | grep -E '^(run|parts)' | tee "$work/tool.txt" >&2
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)" >&2

python3 - "$work" <<'PY'
import json, os, re, statistics, sys
work = sys.argv[1]
cli = {r["command"]: r["median"] for r in json.load(open(os.path.join(work, "cli.json")))["results"]}
lines = open(os.path.join(work, "tool.txt"), encoding="utf-8").read().splitlines()
tool = statistics.median(float(re.search(r"compare ([\d.]+) s", l).group(1)) for l in lines if l.startswith("run"))
start = cli["win64-start"]
print(f"native diff: median {cli['native-diff']:.3f} s")
print(f"win64 diff: median {cli['win64-diff']:.3f} s ({cli['win64-diff'] - start:.3f} s past Wine's start of {start:.3f} s)")
print(f"tool 比较列表…: median {tool:.3f} s")
print(f"tool / native diff: {tool / cli['native-diff']:.3f}x")
print(f"tool / win64 diff: {tool / cli['win64-diff']:.3f}x, past start {tool / (cli['win64-diff'] - start):.3f}x")
PY
