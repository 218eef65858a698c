#!/usr/bin/env bash
# Sorts a list of ROWS rows (Chinese and ASCII names in many folders) by a click on each
# header of the real main window under Wine, each timed from the click until the list has
# painted (the disabled SortLargeList timing run), beside `sort` of the same names in a
# terminal (LC_ALL=C, and the locale as it is), and prints the ratios.
# Usage: bench/sort_window.sh [WIN64_BUILD] [ROWS]
set -euo pipefail
build="$(realpath "${1:-build/win64}")"
rows="${2:-1000000}"
here="$(dirname "$(realpath "$0")")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

python3 - "$work/list.xml" "$work/names.txt" "$rows" <<'PY'
import hashlib, sys
path, names_path, rows = sys.argv[1], sys.argv[2], int(sys.argv[3])
exts = [".dll", ".exe", ".pak", ".ini", ".log", ".dat"]
out = ['<?xml version="1.0" encoding="gb18030"?>\r\n<UpdateList>']
names = []
for i in range(rows):
    folder = f"数据\\模块{i % 97}" if i % 3 == 0 else f"bin\\Module{i % 53}\\sub{i % 7}"
    name = f"{folder}\\{'文件' if i % 2 == 0 else 'file'}_{i}{exts[i % 6]}"
    names.append(name)
    digest = hashlib.md5(str(i).encode()).hexdigest().upper()
    out.append(f'\r\n\t<Param FileName="{name}" MD5="{digest}" Size="{i * 7919 % 50000000}"/>')
out.append("\r\n</UpdateList>")
open(path, "wb").write("".join(out).encode("gbk"))
open(names_path, "w", encoding="utf-8").write("\n".join(names) + "\n")
PY

hyperfine --warmup 1 --runs 5 --export-json "$work/sort.json" \
  -n "LC_ALL=C sort" "LC_ALL=C sort -o /dev/null '$work/names.txt'" \
  -n "sort" "sort -o /dev/null '$work/names.txt'" >&2

wine_path() { printf 'Z:%s' "${1//\//\\}"; }
TARVELO_BENCH_LIST="$(wine_path "$work/list.xml")" "$here/../scripts/wine-run.sh" \
  "$build/tests/tarvelo_win_tests.exe" --gtest_also_run_disabled_tests --gtest_filter='SortLargeList.*' \
  | tee "$work/window.txt" | grep -E '^(rows|sort|undo)' >&2

python3 - "$work/sort.json" "$work/window.txt" <<'PY'
import json, re, sys
times = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
window = {}
for line in open(sys.argv[2], encoding="utf-8"):
    match = re.match(r"(sort by [^:]+|undo): ([\d.]+) s", line)
    if match:
        window[match.group(1)] = float(match.group(2))
c, plain = times["LC_ALL=C sort"], times["sort"]
print(f"LC_ALL=C sort: {c:.3f} s, sort ({'locale as it is'}): {plain:.3f} s")
for what, seconds in window.items():
    print(f"window, {what}: {seconds:.3f} s = {seconds / c:.2f} x LC_ALL=C sort, {seconds / plain:.2f} x sort")
PY
