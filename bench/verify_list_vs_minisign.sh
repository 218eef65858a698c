#!/usr/bin/env bash
# Times VF_VerifyList on a list of ROWS rows against `minisign -V` on the same list: the
# x86_64 twin of VF.dll under Wine, called in one process (an updater has its process
# already), against minisign's whole run; and, for the record, the i686 VF.dll under
# qemu-i386 through the tests' PE32 loader. Also times signing with the Windows CLI
# under Wine against the native CLI, with a password-protected key (what a release uses)
# and without one.
# Usage: bench/verify_list_vs_minisign.sh [NATIVE_BUILD] [WIN64_BUILD] [ROWS]
set -euo pipefail
cd "$(dirname "$0")/.."
native="$(realpath "${1:-build/native}")"
win64="$(realpath "${2:-build/win64}")"
rows="${3:-100000}"
export WINEPREFIX="${WINEPREFIX:-$PWD/build/wine-prefix}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

bench/make_list.py "$rows" "$work/UpdateList.xml"
"$native/tarvelo-cli" keygen "$work/quick.key" --no-password >/dev/null
"$native/tarvelo-cli" sign "$work/UpdateList.xml" --key "$work/quick.key" --list-version 1 --expires-in 30 >/dev/null
echo "list: $rows rows, $(stat -c %s "$work/UpdateList.xml") bytes; CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)" >&2
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)" >&2

hyperfine --warmup 3 --runs 30 --style basic --export-json "$work/minisign.json" \
  -n minisign-V "minisign -Vq -p $work/quick.key.pub -m $work/UpdateList.xml" >&2
minisign_ms="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["mean"] * 1000)' "$work/minisign.json")"

x86_64-w64-mingw32-gcc -O2 -o "$work/timer.exe" bench/verify_list_timer_win.c
twin_ms="$(scripts/wine-run.sh "$work/timer.exe" "$win64/VF.dll" "$work/UpdateList.xml" "$work/quick.key.pub" 30 | tr -d '\r')"

g++ -std=c++20 -O2 -m32 -static -I. -o "$work/timer_i686" bench/verify_list_timer_i686.cpp tests/pe32/pe32_loader.cpp
i686_ms="$(qemu-i386 "$work/timer_i686" "$native/companion/i686/VF.dll" "$work/UpdateList.xml" "$work/quick.key.pub" 5)"

# Signing: the Windows CLI under Wine (its start included) against the native CLI.
export TARVELO_PASSWORD=bench-password
"$native/tarvelo-cli" keygen "$work/locked.key" >/dev/null
for key in quick locked; do
  hyperfine --warmup 1 --runs 5 --style basic --export-json "$work/sign-$key.json" \
    -n native "$native/tarvelo-cli sign $work/UpdateList.xml --key $work/$key.key" \
    -n wine "scripts/wine-run.sh $win64/tarvelo-cli.exe sign $work/UpdateList.xml --key $work/$key.key" >&2
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)" >&2

python3 - "$minisign_ms" "$twin_ms" "$i686_ms" "$work/sign-quick.json" "$work/sign-locked.json" <<'PY'
import json, sys
minisign, twin, i686 = map(float, sys.argv[1:4])
print(f"VF_VerifyList x86_64 twin under Wine {twin:8.2f} ms per call   minisign -V {minisign:8.2f} ms   "
      f"ratio {twin / minisign:5.2f} (target <= 1.5)")
print(f"VF_VerifyList i686 under qemu-i386   {i686:8.2f} ms per call   ratio {i686 / minisign:5.2f} (for the record)")
for name, path in (("key without password", sys.argv[4]), ("key with password (scrypt, 1 GiB)", sys.argv[5])):
    r = {x["command"]: x["mean"] for x in json.load(open(path))["results"]}
    print(f"sign, {name}: Windows CLI under Wine {r['wine'] * 1000:8.1f} ms   native {r['native'] * 1000:8.1f} ms   "
          f"ratio {r['wine'] / r['native']:5.2f} (target <= 2)")
PY
