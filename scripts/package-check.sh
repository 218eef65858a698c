#!/usr/bin/env bash
# Tries the release files as their users get them. The .deb is installed with apt into
# a fresh copy of the minimal Debian root (scripts/minbase-root.sh, made once), and
# there tarvelo-cli runs a scan, check, sign and verify-signature round trip with a new
# key, its man page is found by `man -w` and bash completes `tarvelo-cli sc<TAB>`. The
# zip's SHA256SUMS and its signature are checked with sha256sum and minisign, and each
# program in the zip must be the very file the suites ran or inspected. Needs root.
#   scripts/package-check.sh OUT PUBKEY [BUILT_DIR...]
#     OUT        the release files: the .deb, the zip, SHA256SUMS and SHA256SUMS.minisig
#     PUBKEY     the public key SHA256SUMS.minisig was made with
#     BUILT_DIR  folders holding the programs the suites used (default build/win32 and
#                build/native/companion/i686); a zip file must match each copy found
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
if (($# < 2)); then
  echo "usage: scripts/package-check.sh OUT PUBKEY [BUILT_DIR...]" >&2
  exit 2
fi
out="$(realpath "$1")"
pub="$(realpath "$2")"
shift 2
built=("$@")
((${#built[@]})) || built=("$repo/build/win32" "$repo/build/native/companion/i686")

say() { printf 'package-check: %s\n' "$*" >&2; }
fail() { say "FAILED: $*"; exit 1; }

if [[ $(id -u) -ne 0 ]]; then
  say "apt in a chroot needs root"
  exit 2
fi

debs=("$out"/tarvelo-cli_*.deb)
zips=("$out"/Tarvelo-*-win32.zip)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || fail "$out holds no single tarvelo-cli .deb"
[[ ${#zips[@]} == 1 && -f ${zips[0]} ]] || fail "$out holds no single Windows zip"

# The zip, as someone who downloaded it checks it.
work="$repo/build/package-check"
rm -rf "$work"
mkdir -p "$work/zip"
(cd "$out" && sha256sum --check --strict SHA256SUMS) >&2 || fail "SHA256SUMS does not match the files"
minisign -Vm "$out/SHA256SUMS" -p "$pub" >&2 || fail "SHA256SUMS.minisig is not good for $pub"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "${zips[0]}" "$work/zip"
compared=0
for program in "$work"/zip/*/*.exe "$work"/zip/*/*.dll; do
  name="$(basename "$program")"
  found=0
  for dir in "${built[@]}"; do
    [[ -f $dir/$name ]] || continue
    cmp -s "$program" "$dir/$name" || fail "the zip's $name is not the $dir/$name the suites used"
    found=1
  done
  ((found)) || fail "no built $name to compare the zip's with"
  compared=$((compared + 1))
done
# x64\VF.dll is a build folder's companion/x86_64/VF.dll.
for program in "$work"/zip/*/x64/VF.dll; do
  found=0
  for dir in "${built[@]}"; do
    twin=$dir/companion/x86_64/VF.dll
    [[ $dir == */companion/i686 ]] && twin=${dir%/i686}/x86_64/VF.dll
    [[ -f $twin ]] || continue
    cmp -s "$program" "$twin" || fail "the zip's x64/VF.dll is not the $twin the suites used"
    found=1
  done
  ((found)) || fail "no built x86_64 VF.dll to compare the zip's with"
  compared=$((compared + 1))
done
((compared == 4)) || fail "the zip holds $compared programs, not 4"
"$repo/tests/packaging/check_win_zip.sh" "${zips[0]}" >&2 || fail "the zip's files are not the ones a release holds"
say "zip: SHA256SUMS and its signature good; its 4 programs are the ones the suites used"

# The .deb, installed as a user installs it, into a root nobody installed anything in.
clean="$("$repo/scripts/minbase-root.sh")"
root="$repo/build/package-root"
rm -rf "$root"
cp -a --reflink=auto "$clean" "$root"
mkdir -p "$root/tmp/release"
cp "${debs[0]}" "$root/tmp/release/"
started=$SECONDS
"$repo/scripts/in-root.sh" "$root" "
  set -e
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends /tmp/release/$(basename "${debs[0]}") man-db bash-completion >/dev/null
" || fail "apt could not install $(basename "${debs[0]}")"
say "installed with apt in $((SECONDS - started)) s"

cp "$repo/scripts/package-check-inside.sh" "$root/tmp/release/"
"$repo/scripts/in-root.sh" "$root" /tmp/release/package-check-inside.sh
say "passed"
