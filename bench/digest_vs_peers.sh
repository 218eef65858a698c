#!/usr/bin/env bash
# Times `tarvelo-cli digest` on one large file against openssl and md5sum in the same
# run (page cache warm) and prints the ratios.
# Usage: bench/digest_vs_peers.sh [CLI] [SIZE_MIB]
set -euo pipefail
cli="${1:-build/native/tarvelo-cli}"
size_mib="${2:-1024}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
file="$work/large.bin"
head -c "$((size_mib * 1048576))" /dev/urandom >"$file"
cat "$file" >/dev/null

hyperfine --warmup 2 --runs 10 --export-json "$work/times.json" \
  -n tarvelo "$cli digest $file" \
  -n openssl "openssl dgst -md5 $file" \
  -n md5sum "md5sum $file" >&2

python3 - "$work/times.json" <<'PY'
import json, sys
results = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
t = results["tarvelo"]
for peer in ("openssl", "md5sum"):
    print(f"tarvelo / {peer}: {t / results[peer]:.3f}  ({t:.3f} s vs {results[peer]:.3f} s)")
PY
