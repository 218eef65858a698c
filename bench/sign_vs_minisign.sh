#!/usr/bin/env bash
# Times `tarvelo-cli sign` against `minisign -S` on the same list of ROWS rows, both with
# keys that have no password (with one, both would spend seconds in scrypt and the
# signing would not show), and prints the ratio. Both signatures are checked afterwards.
# Usage: bench/sign_vs_minisign.sh [CLI] [ROWS]
set -euo pipefail
cli="$(realpath "${1:-build/native/tarvelo-cli}")"
rows="${2:-100000}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$(dirname "$0")/make_list.py" "$rows" "$work/UpdateList.xml"
"$cli" keygen "$work/tarvelo.key" --no-password >/dev/null
minisign -G -W -p "$work/minisign.pub" -s "$work/minisign.key" >/dev/null

echo "list: $rows rows, $(stat -c %s "$work/UpdateList.xml") bytes; load average before: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
hyperfine --warmup 3 --runs 30 --style basic --export-json "$work/sign.json" \
  -n tarvelo-sign "$cli sign $work/UpdateList.xml --key $work/tarvelo.key" \
  -n minisign-S "minisign -S -s $work/minisign.key -m $work/UpdateList.xml -x $work/by-minisign.minisig" >&2
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)" >&2

# Each signature must verify with the other program.
minisign -Vq -p "$work/tarvelo.key.pub" -m "$work/UpdateList.xml"
cp "$work/by-minisign.minisig" "$work/UpdateList.xml.minisig"
"$cli" verify-signature "$work/UpdateList.xml" --pub "$work/minisign.pub" >/dev/null

python3 - "$work/sign.json" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
t, m = r["tarvelo-sign"], r["minisign-S"]
cpu = lambda x: x["user"] + x["system"]
print(f"sign / minisign -S   wall {t['mean'] / m['mean']:6.3f} ({t['mean'] * 1000:.1f} ms vs {m['mean'] * 1000:.1f} ms; "
      f"target <= 1.5)   cpu {cpu(t) / cpu(m):6.3f}")
PY
