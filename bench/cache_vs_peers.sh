#!/usr/bin/env bash
# Times an incremental rescan (scan --cache with a warm cache) against peers that read
# every byte, in one run with the page cache warm, and prints wall and CPU ratios:
#   (a) many small files, none changed:  scan --cache vs find | xargs md5sum
#   (b) large files, 5 changed per run:   scan --cache vs md5sum over the tree
# and what the warm scan of (a) asks the kernel (strace -c): one stat per file, no open.
# Usage: bench/cache_vs_peers.sh [CLI] [full|quick]
#   full:  (a) 20,000 files of 1-16 KiB, (b) 200 files of 1-20 MiB (2 GiB)
#   quick: (a) 4,000 files of 1-16 KiB,  (b) 40 files of 1-8 MiB
set -euo pipefail
cli="$(realpath "${1:-build/native/tarvelo-cli}")"
scale="${2:-full}"
case "$scale" in
  full) small_files=20000 large_files=200 large_max_mib=20 runs=10 ;;
  quick) small_files=4000 large_files=40 large_max_mib=8 runs=5 ;;
  *) echo "scale must be full or quick" >&2; exit 2 ;;
esac

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$(dirname "$0")/make_trees.py" "$work" "$large_files" "$large_max_mib" "$small_files"
# The cache keeps only files whose last write lies a few seconds back.
sleep 4
find "$work/small" -type f -exec cat {} + >/dev/null
cat "$work"/large/* >/dev/null

# Writes 16 bytes into each of 5 files spread over the tree: a new time, the same size.
cat >"$work/change5.sh" <<'SH'
files=("$1"/*.bin)
step=$((${#files[@]} / 5))
for k in 0 1 2 3 4; do
  head -c 16 /dev/urandom | dd of="${files[$((k * step + step / 2))]}" bs=16 seek=1000 conv=notrunc status=none
done
SH

small_cache="$work/small.cache"
large_cache="$work/large.cache"
"$cli" scan "$work/small" --cache "$small_cache" --quiet >/dev/null 2>&1
"$cli" scan "$work/large" --cache "$large_cache" --quiet >/dev/null 2>&1
cmp <("$cli" scan "$work/small" --cache "$small_cache" --quiet) <("$cli" scan "$work/small" --quiet)

echo "machine: $(nproc) cores; load average before: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
opts=(--warmup 2 --runs "$runs" --style basic)
hyperfine "${opts[@]}" --export-json "$work/a.json" \
  -n scan-cache-warm "$cli scan $work/small --cache $small_cache --quiet" \
  -n find-xargs-md5sum "find $work/small -type f -print0 | xargs -0 md5sum" >&2
hyperfine "${opts[@]}" --export-json "$work/b.json" --prepare "bash $work/change5.sh $work/large" \
  -n scan-cache-5-changed "$cli scan $work/large --cache $large_cache --quiet" \
  -n md5sum "md5sum $work/large/*" >&2
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)" >&2

strace -c -f -o "$work/strace.txt" "$cli" scan "$work/small" --cache "$small_cache" --quiet >/dev/null

python3 - "$work" "$scale" "$small_files" <<'PY'
import json, os, re, sys
work, scale, files = sys.argv[1], sys.argv[2], int(sys.argv[3])
def load(name):
    return {r["command"]: r for r in json.load(open(os.path.join(work, name)))["results"]}
a, b = load("a.json"), load("b.json")
def cpu(r):
    return r["user"] + r["system"]
def line(label, t, u, bound):
    print(f"{label:<44} wall {t['mean'] / u['mean']:6.3f} ({t['mean']:.3f} s vs {u['mean']:.3f} s; "
          f"target <= {bound})   cpu {cpu(t) / cpu(u):6.3f} ({cpu(t):.3f} s vs {cpu(u):.3f} s)")
print(f"scale: {scale}")
line("(a) scan --cache, warm / find | xargs md5sum", a["scan-cache-warm"], a["find-xargs-md5sum"], "0.10")
line("(b) scan --cache, 5 changed / md5sum", b["scan-cache-5-changed"], b["md5sum"], "0.10")
calls = {}
for row in open(os.path.join(work, "strace.txt")):
    fields = row.split()
    if len(fields) >= 5 and re.fullmatch(r"[0-9.]+", fields[0]) and fields[-1] != "total":
        calls[fields[-1]] = int(fields[3])
stats = sum(calls.get(n, 0) for n in ("newfstatat", "stat", "lstat", "statx", "fstat"))
opens = sum(calls.get(n, 0) for n in ("openat", "open"))
print(f"(a) warm scan of {files} files asks the kernel: {stats} stat calls, {opens} opens, "
      f"{calls.get('read', 0)} reads ({stats / files:.3f} stats and {opens / files:.4f} opens per file)")
PY
