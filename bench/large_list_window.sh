#!/usr/bin/env bash
# Writes an XML list of ROWS rows (Chinese and ASCII names), then under Wine: times
# `tarvelo-cli show` on it, loads it into the real main window and fits its columns
# (the disabled LargeList timing run), and prints the ratios.
# Usage: bench/large_list_window.sh [WIN64_BUILD] [ROWS]
set -euo pipefail
build="$(realpath "${1:-build/win64}")"
rows="${2:-100000}"
here="$(dirname "$(realpath "$0")")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

python3 - "$work/list.xml" "$rows" <<'PY'
import hashlib, sys
path, rows = sys.argv[1], int(sys.argv[2])
exts = [".dll", ".exe", ".pak", ".ini", ".log", ".dat"]
out = ['<?xml version="1.0" encoding="gb18030"?>\r\n<UpdateList>']
for i in range(rows):
    folder = f"数据\\模块{i % 97}" if i % 3 == 0 else f"bin\\Module{i % 53}\\sub{i % 7}"
    name = f"{folder}\\{'文件' if i % 2 == 0 else 'file'}_{i}{exts[i % 6]}"
    digest = hashlib.md5(str(i).encode()).hexdigest().upper()
    out.append(f'\r\n\t<Param FileName="{name}" MD5="{digest}" Size="{i * 7919 % 50000000}"/>')
out.append("\r\n</UpdateList>")
open(path, "wb").write("".join(out).encode("gbk"))
PY
printf '<?xml version="1.0" encoding="gb18030"?>\r\n<UpdateList/>' >"$work/empty.xml"

wine_path() { printf 'Z:%s' "${1//\//\\}"; }
run="$here/../scripts/wine-run.sh"
"$run" "$build/tarvelo-cli.exe" show "$(wine_path "$work/empty.xml")" >/dev/null  # start Wine once

hyperfine --warmup 1 --runs 5 --export-json "$work/cli.json" \
  -n show "$run $build/tarvelo-cli.exe show '$(wine_path "$work/list.xml")'" \
  -n start "$run $build/tarvelo-cli.exe show '$(wine_path "$work/empty.xml")'" >&2

TARVELO_BENCH_LIST="$(wine_path "$work/list.xml")" "$run" "$build/tests/tarvelo_win_tests.exe" \
  --gtest_also_run_disabled_tests --gtest_filter='LargeList.*LoadAndFitColumns' | tee "$work/window.txt" | grep '^rows' >&2

python3 - "$work/cli.json" "$work/window.txt" <<'PY'
import json, re, sys
times = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
line = next(l for l in open(sys.argv[2], encoding="utf-8") if l.startswith("rows"))
load, fit = (float(x) for x in re.search(r"load ([\d.]+) s, \S+ ([\d.]+) s", line).groups())
show, start = times["show"], times["start"]
print(f"tarvelo-cli show: {show:.3f} s a run ({show - start:.3f} s past Wine's start of {start:.3f} s)")
print(f"window load: {load:.3f} s = {load / show:.2f} x show, {load / (show - start):.2f} x show past start")
print(f"自动列宽: {fit:.3f} s = {fit / load:.2f} x load")
PY
