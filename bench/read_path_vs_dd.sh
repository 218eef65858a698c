#!/usr/bin/env bash
# The read path of one large file: `tarvelo-cli digest --jobs 1` against
# `dd of=/dev/null bs=1M` on the same file in one run, page cache warm, as rates and
# their ratio. BEFORE (an earlier build) joins the run when given.
# Usage: bench/read_path_vs_dd.sh [CLI] [SIZE_MIB] [BEFORE]
set -euo pipefail
cli="$(realpath "${1:-build/native/tarvelo-cli}")"
size_mib="${2:-1024}"
before="${3:+$(realpath "$3")}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
file="$work/large.bin"
head -c "$((size_mib * 1048576))" /dev/urandom >"$file"
cat "$file" >/dev/null

echo "cpu: $(lscpu | sed -n 's/^Model name: *//p'); load average before: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
cmds=(-n dd "dd if=$file of=/dev/null bs=1M" -n digest-j1 "$cli digest --jobs 1 $file")
[[ -n "$before" ]] && cmds+=(-n before-digest-j1 "$before digest --jobs 1 $file")
hyperfine --warmup 2 --runs 10 --style basic --export-json "$work/times.json" "${cmds[@]}" >&2

# Wall times are the best of ten; on a machine shared with other work the CPU time (user
# + system, the mean) shows the work's own cost as well.
python3 - "$work/times.json" "$size_mib" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
mib = int(sys.argv[2])
wall = {r["command"]: min(r["times"]) for r in results}
cpu = {r["command"]: r["user"] + r["system"] for r in results}
for name in wall:
    print(f"{name:18} {mib * 1048576 / wall[name] / 1e6:8.0f} MB/s  {wall['dd'] / wall[name]:.3f} of dd"
          f"  (best {wall[name]:.3f} s; CPU {cpu[name]:.3f} s, {cpu['dd'] / cpu[name]:.3f} of dd's)")
PY
