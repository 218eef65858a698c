#!/usr/bin/env bash
# Times tarvelo-cli's threaded scan and digest against md5sum and hashdeep on the same
# files in one run (page cache warm) and prints the ratios, of wall time and of CPU time
# (user + system; on a machine shared with other work the CPU time shows the work's own
# cost):
#   (a) many large files:  scan --jobs 1 and --jobs 2 vs md5sum, and vs hashdeep -r -c md5
#   (b) one large file:    digest --jobs 1 and --jobs 2 vs md5sum
#   (c) many small files:  scan --jobs 1 and --jobs 2 vs find | xargs md5sum, and vs
#                          hashdeep -r -c md5
# Each is also run with TARVELO_MD5=scalar, against BEFORE (an earlier build) when given.
# Usage: bench/pipeline_vs_peers.sh [CLI] [full|quick] [BEFORE]
#   full:  (a) 200 files of 1-20 MiB (2 GiB), (b) 1 GiB, (c) 20,000 files of 1-16 KiB
#   quick: (a) 40 files of 1-8 MiB, (b) 256 MiB, (c) 4,000 files of 1-16 KiB
set -euo pipefail
cli="$(realpath "${1:-build/native/tarvelo-cli}")"
scale="${2:-full}"
before="${3:+$(realpath "$3")}"
case "$scale" in
  full) large_files=200 large_max_mib=20 single_mib=1024 small_files=20000 runs=3 ;;
  quick) large_files=40 large_max_mib=8 single_mib=256 small_files=4000 runs=3 ;;
  *) echo "scale must be full or quick" >&2; exit 2 ;;
esac

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$(dirname "$0")/make_trees.py" "$work" "$large_files" "$large_max_mib" "$small_files"
head -c "$((single_mib * 1048576))" /dev/urandom >"$work/single.bin"
cat "$work"/large/* "$work/single.bin" >/dev/null
find "$work/small" -type f -exec cat {} + >/dev/null

echo "machine: $(nproc) cores; load average before: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
opts=(--warmup 1 --runs "$runs" --style basic)
# Command names and lines for hyperfine: NAME COMMAND pairs, the earlier build's only
# when one was given.
runs_for() {
  local -n out=$1
  shift
  out=()
  while (($#)); do
    if [[ "$1" != before-* || -n "$before" ]]; then out+=(-n "$1" "$2"); fi
    shift 2
  done
}
runs_for a_cmds \
  scan-j1 "$cli scan $work/large --jobs 1 --quiet" \
  scan-j2 "$cli scan $work/large --jobs 2 --quiet" \
  scan-j2-scalar "TARVELO_MD5=scalar $cli scan $work/large --jobs 2 --quiet" \
  before-scan-j2 "$before scan $work/large --jobs 2 --quiet" \
  md5sum "md5sum $work/large/*" \
  hashdeep "hashdeep -r -c md5 $work/large"
runs_for b_cmds \
  digest-j1 "$cli digest --jobs 1 $work/single.bin" \
  digest-j2 "$cli digest --jobs 2 $work/single.bin" \
  digest-j1-scalar "TARVELO_MD5=scalar $cli digest --jobs 1 $work/single.bin" \
  before-digest-j1 "$before digest --jobs 1 $work/single.bin" \
  md5sum "md5sum $work/single.bin"
runs_for c_cmds \
  scan-j1 "$cli scan $work/small --jobs 1 --quiet" \
  scan-j2 "$cli scan $work/small --jobs 2 --quiet" \
  scan-j1-scalar "TARVELO_MD5=scalar $cli scan $work/small --jobs 1 --quiet" \
  before-scan-j1 "$before scan $work/small --jobs 1 --quiet" \
  find-xargs-md5sum "find $work/small -type f -print0 | xargs -0 md5sum" \
  hashdeep "hashdeep -r -c md5 $work/small"
hyperfine "${opts[@]}" --export-json "$work/a.json" "${a_cmds[@]}" >&2
hyperfine "${opts[@]}" --export-json "$work/b.json" "${b_cmds[@]}" >&2
hyperfine "${opts[@]}" --export-json "$work/c.json" "${c_cmds[@]}" >&2
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)" >&2

python3 - "$work" "$scale" <<'PY'
import json, os, sys
work, scale = sys.argv[1], sys.argv[2]
def load(name):
    return {r["command"]: r for r in json.load(open(os.path.join(work, name)))["results"]}
a, b, c = load("a.json"), load("b.json"), load("c.json")
def cpu(r):
    return r["user"] + r["system"]
# Wall-clock ratios are what the targets are about; on a machine shared with other
# work the CPU-time ratios show the cost of the work itself.
def line(label, t, u, bound):
    print(f"{label:<42} wall {t['mean'] / u['mean']:6.3f} ({t['mean']:.3f} s vs {u['mean']:.3f} s; "
          f"target <= {bound})   cpu {cpu(t) / cpu(u):6.3f} ({cpu(t):.3f} s vs {cpu(u):.3f} s)")
print(f"scale: {scale}")
def pair(label, runs, t, u, bound):
    if t in runs and u in runs:
        line(label, runs[t], runs[u], bound)
pair("(a) scan --jobs 1 / md5sum", a, "scan-j1", "md5sum", "-")
pair("(a) scan --jobs 2 / md5sum", a, "scan-j2", "md5sum", "0.15")
pair("(a) scan --jobs 2 / hashdeep -r -c md5", a, "scan-j2", "hashdeep", "-")
pair("(a) scan --jobs 2 scalar / before", a, "scan-j2-scalar", "before-scan-j2", "1")
pair("(b) digest --jobs 1 / md5sum", b, "digest-j1", "md5sum", "0.25")
pair("(b) digest --jobs 2 / md5sum", b, "digest-j2", "md5sum", "0.15")
pair("(b) digest --jobs 1 scalar / before", b, "digest-j1-scalar", "before-digest-j1", "1")
pair("(c) scan --jobs 1 / find | xargs md5sum", c, "scan-j1", "find-xargs-md5sum", "0.85")
pair("(c) scan --jobs 2 / find | xargs md5sum", c, "scan-j2", "find-xargs-md5sum", "0.45")
pair("(c) scan --jobs 2 / hashdeep -r -c md5", c, "scan-j2", "hashdeep", "< 1")
pair("(c) scan --jobs 1 scalar / before", c, "scan-j1-scalar", "before-scan-j1", "1")
PY
