#!/usr/bin/env bash
# The release build's programs through a real Windows loader in a 32-bit process: one
# boot of the guest (scripts/guest-image.sh, made when missing) runs tarvelo-cli.exe,
# VF.dll and Tarvelo.exe under 32-bit Wine (tests/guest/in_guest.sh), and what they
# answer is held here against the native CLI on the same tree. Fails when the guest
# cannot be made. Needs root (debootstrap, chroot).
#   check_release_in_guest.sh WORK WIN32_DIR NATIVE_CLI VF_CLIENT WINDOW_DRIVER
set -euo pipefail
if (($# != 5)); then
  echo "usage: check_release_in_guest.sh WORK WIN32_DIR NATIVE_CLI VF_CLIENT WINDOW_DRIVER" >&2
  exit 2
fi
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
work="$(realpath -m "$1")"
win32="$2"
cli="$3"
failures=0
say() { printf 'guest: %s\n' "$*"; }
fail() {
  say "FAIL: $*"
  failures=$((failures + 1))
}

for file in Tarvelo.exe tarvelo-cli.exe VF.dll; do
  if [[ ! -f $win32/$file ]]; then
    say "$win32/$file is missing: build the win32 preset first (cmake --preset win32 && cmake --build --preset win32)"
    exit 77
  fi
done
if [[ $(id -u) -ne 0 ]]; then
  say "FAIL: making the guest needs root (debootstrap, chroot); the release build was not run"
  exit 1
fi

started=$SECONDS
if ! guest="$("$repo/scripts/guest-image.sh")"; then
  say "FAIL: the guest could not be made (see above); the release build's programs were not run"
  exit 1
fi
image_seconds=$((SECONDS - started))

# What the guest gets: the programs, the tree's recipe and what the host made.
rm -rf "$work"
share="$work/share"
mkdir -p "$share/bin" "$share/signed" "$work/expected"
cp "$win32/Tarvelo.exe" "$win32/tarvelo-cli.exe" "$win32/VF.dll" "$4" "$5" "$share/bin/"
cp "$here/make_tree.sh" "$share/"
cp "$here/in_guest.sh" "$share/run.sh"

tree="$work/tree"
sh "$here/make_tree.sh" "$tree"
(cd "$tree" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$share/files.txt"
not_gbk="$(printf '\355\225\234\352\270\200').txt"
for format in xml json csv; do
  args=()
  # CSV cannot carry a name GBK cannot hold: both sides list the rest.
  [[ $format == csv ]] && args=(--exclude "$not_gbk")
  printf '%s\n' "${args[@]}" >"$share/scan-$format.args"
  "$cli" scan "$tree" --root "$tree" -o "$work/expected/list.$format" --quiet "${args[@]}"
done
"$cli" digest "$tree/big/large.bin" --jobs 2 | cut -d' ' -f1,2 >"$work/expected/large.digest"

# A list signed here and a copy changed after signing.
TARVELO_PASSWORD='' "$cli" keygen "$work/signing.key" --no-password >/dev/null
cp "$work/signing.key.pub" "$share/signed/trusted.pub"
cp "$work/expected/list.xml" "$share/signed/list.xml"
"$cli" sign "$share/signed/list.xml" --key "$work/signing.key" --list-version 7 >/dev/null
cp "$share/signed/list.xml" "$share/signed/changed.xml"
cp "$share/signed/list.xml.minisig" "$share/signed/changed.xml.minisig"
sed -i 's/Size="3"/Size="4"/' "$share/signed/changed.xml"
cmp -s "$share/signed/list.xml" "$share/signed/changed.xml" && fail "the changed list is not changed"

# A million rows, in the form the tool writes, read back by the native CLI first.
python3 - "$share/million.xml" <<'PY'
import sys
with open(sys.argv[1], 'wb') as out:
    out.write(b'<?xml version="1.0" encoding="gb18030"?>\r\n<UpdateList>\r\n')
    for i in range(1000000):
        out.write(b'\t<Param FileName="data\\%07d.bin" MD5="%032X" Size="%d"/>\r\n' % (i, i * 2654435761, i + 1))
    out.write(b'</UpdateList>')
PY
rows="$("$cli" show "$share/million.xml" | wc -l)"
[[ $rows == 1000000 ]] || fail "the native CLI reads $rows rows from the million-row list"

boot_started=$SECONDS
status=0
GUEST_TIMEOUT=2400 "$repo/scripts/guest-run.sh" "$guest" "$share" || status=$?
run_seconds=$((SECONDS - boot_started))
cat "$share/guest.log" 2>/dev/null || true
# What the steps that ran answered is judged all the same.
((status == 0)) || fail "the guest run ended with status $status"
out="$share/out"
mkdir -p "$out"
# A Windows C run-time ends printf's lines in CR LF.
for answer in "$out"/vf-*.out; do sed -i 's/\r$//' "$answer"; done

# expect_status NAME: the program's exit status in the guest was 0.
expect_status() {
  local status
  status="$(cat "$out/$1.status" 2>/dev/null || echo none)"
  [[ $status == 0 ]] || fail "$1 exited with status $status: $(head -c 2000 "$out/$1.err" "$out/$1.out" 2>/dev/null)"
}

expect_status version
grep -qx 'platform: windows-i686' "$out/version.out" || fail "tarvelo-cli.exe --version: $(cat "$out/version.out")"

for format in xml json csv; do
  expect_status "scan-$format"
  cmp "$work/expected/list.$format" "$out/list.$format" ||
    fail "tarvelo-cli.exe's $format list differs from the native CLI's"
done

# Each MD5 path the guest's processor offers; a path it lacks is refused with status 2.
offered=()
for path in scalar sse2 avx2; do
  status="$(cat "$out/digest-$path.status" 2>/dev/null || echo none)"
  if [[ $status == 2 && $path == avx2 ]]; then
    say "the guest's processor has no AVX2: $(cat "$out/digest-$path.err")"
    continue
  fi
  expect_status "digest-$path"
  cmp -s "$work/expected/large.digest" <(cut -d' ' -f1,2 "$out/digest-$path.out") ||
    fail "digest with TARVELO_MD5=$path: $(cat "$out/digest-$path.out"), native: $(cat "$work/expected/large.digest")"
  offered+=("$path")
done

# VF.dll against the native digests: exact 64-bit sizes from VF_GetFileMD5Ex, a DWORD
# from VF_GetFileMD5 (0xFFFFFFFF from 4 GiB on), no ANSI name for the one GBK lacks.
expect_status vf-digest-ex
expect_status vf-digest-ansi
mapfile -t files <"$share/files.txt"
answers=()
[[ -f $out/vf-digest-ex.out && -f $out/vf-digest-ansi.out ]] &&
  mapfile -t answers < <(paste -d' ' "$out/vf-digest-ex.out" "$out/vf-digest-ansi.out")
((${#answers[@]} == ${#files[@]})) || fail "vf_client answered ${#answers[@]} lines for ${#files[@]} files"
for i in "${!files[@]}"; do
  read -r digest size < <("$cli" digest "$tree/${files[i]}" | cut -d' ' -f1,2)
  dword=$((size < 4294967295 ? size : 4294967295))
  expected="$digest $size $digest $dword"
  [[ ${files[i]} == "$not_gbk" ]] && expected="$digest $size - -"
  [[ ${answers[i]:-} == "$expected" ]] || fail "VF.dll on ${files[i]}: '${answers[i]:-}', expected '$expected'"
done

expect_status vf-verify-good
expect_status vf-verify-changed
[[ "$(cat "$out/vf-verify-good.out")" == "0 7" ]] ||
  fail "VF_VerifyList on the signed list: $(cat "$out/vf-verify-good.out"), expected 0 (good), version 7"
[[ "$(cut -d' ' -f1 "$out/vf-verify-changed.out")" == 5 ]] ||
  fail "VF_VerifyList on the changed list: $(cat "$out/vf-verify-changed.out"), expected 5 (changed)"

# The tool's windows.
for step in tool-million tool-process tool-save tool-sort tool-save-sorted tool-compare tool-close; do
  expect_status "$step"
done
cmp "$work/expected/list.xml" "$out/tool.xml" || fail "the list Tarvelo.exe saved is not the native CLI's"
# Sorted by name, descending: the same rows in the reverse of the order a scan lists them
# (in each folder its files, then its folders; names in NTFS order, their UTF-16 units
# after the upper-case fold: every name here is in the BMP and folds as Python folds it).
python3 - "$out/tool.xml" "$out/tool-sorted.xml" <<'PY' || fail "the list Tarvelo.exe sorted by name is not the rows in reverse name order"
import html, re, sys
def rows(path):
    text = open(path, 'rb').read().decode('gb18030')
    return [tuple(html.unescape(v) for v in row) for row in
            re.findall(r'<Param FileName="([^"]*)" MD5="([^"]*)" Size="([^"]*)"', text)]
def key(row):
    parts = row[0].split('\\')
    return [(0 if i == len(parts) - 1 else 1, p.upper().encode('utf-16-be')) for i, p in enumerate(parts)]
saved, sorted_rows = rows(sys.argv[1]), rows(sys.argv[2])
sys.exit(0 if len(saved) > 1 and sorted_rows == sorted(saved, key=key, reverse=True) else 1)
PY
# 比较列表… of the tree's rows with the million: the counts and rows diff finds for them.
"$cli" diff --json "$share/million.xml" "$work/expected/list.xml" >"$work/compare.json" || [[ $? == 1 ]]
python3 - "$work/compare.json" "$out/tool-compare.out" <<'PY' || fail "比较列表… in Tarvelo.exe does not show what diff finds: $(cat "$out/tool-compare.out")"
import json, sys
s = json.load(open(sys.argv[1]))["summary"]
rows = s["added"] + s["removed"] + s["moved"] + s["changed"]
counts = f"新增 {s['added']}，删除 {s['removed']}，修改 {s['changed']}，移动 {s['moved']}，未变 {s['unchanged']}；"
lines = open(sys.argv[2], encoding="utf-8").read().splitlines()
sys.exit(0 if len(lines) == 2 and lines[0].startswith(f"compare: 与 million.xml 相比：{counts}")
         and lines[1] == f"compare: {rows} rows" else 1)
PY
if [[ -s $out/main-window.xwd ]]; then
  convert "xwd:$out/main-window.xwd" "$repo/build/guest-tarvelo-main.png" &&
    say "the main window with a million rows: build/guest-tarvelo-main.png"
fi

say "image $image_seconds s (0 when it was up to date), boot and run $run_seconds s; MD5 paths checked: ${offered[*]}"
((failures == 0)) || exit 1
say "passed"
