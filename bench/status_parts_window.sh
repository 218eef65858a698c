#!/usr/bin/env bash
# Under Wine, through the real main window: 全选 and 删除选中 over ROWS rows (the disabled
# LargeList.SelectAllAndDelete run, which also times one catch-up of the list) RUNS times
# with this build and, when given, with a build of an earlier commit (say the one before
# the status bar's list part, built from that commit's source in a folder of its own);
# then a processing run's progress figures as read from the status bar while it goes,
# over the 2 GiB tree (200 files of 1-20 MiB) and over one sparse file of 2 GiB.
# Usage: bench/status_parts_window.sh WIN64_BUILD [EARLIER_WIN64_BUILD] [ROWS] [RUNS]
set -euo pipefail
build="$(realpath "$1")"
earlier="${2:+$(realpath "$2")}"
rows="${3:-1000000}"
runs="${4:-3}"
here="$(dirname "$(realpath "$0")")"
run="$here/../scripts/wine-run.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
wine_path() { printf 'Z:%s' "${1//\//\\}"; }

delete_runs() {  # BUILD NAME
  for _ in $(seq "$runs"); do
    TARVELO_BENCH_ROWS="$rows" "$run" "$1/tests/tarvelo_win_tests.exe" --gtest_also_run_disabled_tests \
      --gtest_filter='LargeList.DISABLED_SelectAllAndDelete' | grep '^delete' | sed "s/^/$2: /" | tee -a "$work/delete.txt" >&2
  done
}
delete_runs "$build" this
if [[ -n "$earlier" ]]; then delete_runs "$earlier" earlier; fi

python3 - "$work/delete.txt" <<'PY'
import re, statistics, sys
runs = {}
for line in open(sys.argv[1], encoding="utf-8"):
    name, rest = line.split(": ", 1)
    catch_up, select_all, delete = (float(x) for x in re.search(
        r"catch-up ([\d.]+) ms, \S+ ([\d.]+) s, \S+ ([\d.]+) s", rest).groups())
    runs.setdefault(name, []).append((catch_up, select_all, delete))
for name, values in runs.items():
    catch_up, select_all, delete = (statistics.median(v[i] for v in values) for i in range(3))
    print(f"{name}: catch-up {catch_up:.2f} ms, 全选 {select_all:.3f} s, 删除选中 {delete:.3f} s "
          f"(medians of {len(values)})")
if "earlier" in runs:
    for what, i in (("catch-up", 0), ("删除选中", 2)):
        this = statistics.median(v[i] for v in runs["this"])
        before = statistics.median(v[i] for v in runs["earlier"])
        print(f"{what}: {this / before:.2f} x the earlier build")
PY

"$here/make_trees.py" "$work" 200 20 0
mkdir "$work/sparse"
truncate -s 2G "$work/sparse/one.bin"
for tree in large sparse; do
  TARVELO_BENCH_TREE="$(wine_path "$work/$tree")" "$run" "$build/tests/tarvelo_win_tests.exe" \
    --gtest_also_run_disabled_tests --gtest_filter='ProcessingRunProgress.*' | sed -n '/^progress/,/^\[/p' |
    grep -v '^\[' | sed "s/^/$tree: /"
done
