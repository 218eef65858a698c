#!/usr/bin/env bash
# The Windows zip as a user unpacks it: one folder Tarvelo-<version>-win32 holding exactly
# the programs, both builds of VF.dll (x64\VF.dll beside the 32-bit one) and the two
# texts, each VF.dll passing the static checks of its architecture.
# Usage: check_win_zip.sh ZIP
set -uo pipefail
zip=$1
here="$(cd "$(dirname "$0")" && pwd)"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

[[ -f $zip ]] || { echo "FAIL: $zip does not exist" >&2; exit 1; }
folder=$(basename "$zip" .zip)
[[ $folder == Tarvelo-*-win32 ]] || fail "$zip is not named Tarvelo-<version>-win32.zip"

names=$(python3 -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$zip") ||
  { echo "FAIL: $zip is not a zip" >&2; exit 1; }
expected=$(printf '%s\n' LICENSE.txt README.txt Tarvelo.exe VF.dll tarvelo-cli.exe x64/VF.dll | sed "s|^|$folder/|")
[[ $names == "$expected" ]] || fail "the zip holds, in this order:"$'\n'"$names"$'\n'"not:"$'\n'"$expected"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$work"
for pair in "i686 VF.dll" "x86_64 x64/VF.dll"; do
  read -r arch name <<<"$pair"
  [[ -f $work/$folder/$name ]] || continue
  "$here/../companion/check_vf_dll.sh" "$arch-w64-mingw32-" "$work/$folder/$name" || fail "$name is not the $arch VF.dll"
done

((failures == 0)) || exit 1
echo "ok: $folder holds the programs, VF.dll (PE32 i386) and x64/VF.dll (PE32+ x86-64) and the two texts"
