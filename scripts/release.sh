#!/usr/bin/env bash
# Builds the release files of this checkout into OUT (default build/release-out):
#   tarvelo-cli_<version>_amd64.deb   the CLI, its man page and completions (CPack, preset release)
#   Tarvelo-<version>-win32.zip       Tarvelo.exe, tarvelo-cli.exe, VF.dll and x64\VF.dll
#                                     (preset win32), README.txt and LICENSE.txt with CR LF
#                                     line ends
#   SHA256SUMS, SHA256SUMS.minisig    checksums of both, signed with the release key
# The version is project(VERSION ...) of CMakeLists.txt. The .deb must pass lintian with no
# error. Everything is built with SOURCE_DATE_EPOCH set, so scripts/reproducible.sh can
# build it twice and compare.
#
# Usage: scripts/release.sh [--out DIR] [--jobs N] [--no-sign] [--no-lintian]
#        scripts/release.sh --sign-only DIR     signs DIR/SHA256SUMS of an earlier run
#                                               (with TARVELO_CLI, default build/release/tarvelo-cli)
# Environment:
#   TARVELO_RELEASE_KEY        the secret key file (tarvelo-cli keygen, or minisign -G)
#   TARVELO_PASSWORD           its password (unset for a key made with --no-password)
#   SOURCE_DATE_EPOCH          the time in every file; default: the last commit's
#   TARVELO_SODIUM_MINGW_DIR   a libsodium built by scripts/libsodium-mingw.sh to link the
#                              Windows files with; default: build/libsodium, built when missing
#   TARVELO_CCACHE=OFF         compile without ccache (scripts/reproducible.sh does)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

out="$root/build/release-out"
jobs=2
sign=1
lint=1
sign_only=""
while (($#)); do
  case "$1" in
    --out) out="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --no-sign) sign=0; shift ;;
    --no-lintian) lint=0; shift ;;
    --sign-only) sign_only="$2"; shift 2 ;;
    *) echo "usage: scripts/release.sh [--out DIR] [--jobs N] [--no-sign] [--no-lintian] | --sign-only DIR" >&2; exit 2 ;;
  esac
done

say() { printf 'release: %s\n' "$*" >&2; }

# Signs DIR/SHA256SUMS with the release key, then checks the signature as a user would.
sign_sums() {
  local dir=$1 cli=$2
  if [[ -z ${TARVELO_RELEASE_KEY:-} ]]; then
    say "TARVELO_RELEASE_KEY names no key file: cannot sign (or pass --no-sign)"
    exit 2
  fi
  rm -f "$dir/SHA256SUMS.minisig"
  "$cli" sign "$dir/SHA256SUMS" --key "$TARVELO_RELEASE_KEY" >&2
  if [[ -f $TARVELO_RELEASE_KEY.pub ]]; then
    "$cli" verify-signature "$dir/SHA256SUMS" --pub "$TARVELO_RELEASE_KEY.pub" >&2
    if command -v minisign >/dev/null; then
      minisign -Vm "$dir/SHA256SUMS" -p "$TARVELO_RELEASE_KEY.pub" >&2
    fi
  fi
  (cd "$dir" && sha256sum --check --strict SHA256SUMS >&2)
}

if [[ -n $sign_only ]]; then
  cli="${TARVELO_CLI:-$root/build/release/tarvelo-cli}"
  sign_sums "$(cd "$sign_only" && pwd)" "$cli"
  exit 0
fi

# One environment for every step, whoever runs it and wherever: the time from the
# commit, UTC, one locale, one umask.
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}"
export TZ=UTC LC_ALL=C.UTF-8 LANG=C.UTF-8
umask 022

version="$(sed -nE 's/^project\(Tarvelo VERSION ([0-9]+\.[0-9]+\.[0-9]+).*/\1/p' CMakeLists.txt)"
[[ -n $version ]] || { say "no project(Tarvelo VERSION x.y.z) in CMakeLists.txt"; exit 1; }
say "Tarvelo $version at $(git rev-parse --short=12 HEAD), SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH"

# libsodium for the Windows files (and for VF.dll, which the Linux CLI embeds too).
sodium="${TARVELO_SODIUM_MINGW_DIR:-$root/build/libsodium}"
if [[ ! -f $sodium/i686/lib/libsodium.a ]]; then
  [[ -z ${TARVELO_SODIUM_MINGW_DIR:-} ]] || { say "$sodium holds no libsodium"; exit 1; }
  ./scripts/libsodium-mingw.sh
fi
cache_flags=(-DTARVELO_SODIUM_MINGW_DIR="$sodium" -DTARVELO_CCACHE="${TARVELO_CCACHE:-ON}")

say "building the .deb (preset release)"
cmake --preset release "${cache_flags[@]}" >/dev/null
cmake --build --preset release -j "$jobs"
rm -rf build/release/package
(cd build/release && cpack -G DEB >/dev/null)
deb="build/release/package/tarvelo-cli_${version}_amd64.deb"
[[ -f $deb ]] || { say "CPack wrote no $deb"; ls build/release/package >&2; exit 1; }

say "building the Windows files (preset win32)"
cmake --preset win32 "${cache_flags[@]}" >/dev/null
cmake --build --preset win32 -j "$jobs" --target Tarvelo tarvelo-cli tarvelo_vf_dll

# Every file carries the one version; VF.dll keeps its own.
"$root/build/release/tarvelo-cli" --version | head -n1 | grep -qx "tarvelo-cli $version" ||
  { say "tarvelo-cli --version does not say $version"; exit 1; }
for exe in Tarvelo.exe tarvelo-cli.exe; do
  i686-w64-mingw32-windres -i "build/win32/$exe" -O rc 2>/dev/null | tr -d " " |
    grep -q "FILEVERSION${version//./,},0" || { say "$exe's version resource is not $version"; exit 1; }
done

say "writing Tarvelo-$version-win32.zip"
stage="$root/build/release-stage"
rm -rf "$stage" "$out"
mkdir -p "$stage" "$out"
cp build/win32/Tarvelo.exe build/win32/tarvelo-cli.exe build/win32/VF.dll "$stage/"
# The x86_64 VF.dll comes from the same build: every preset links both libraries with one
# fixed command of their own (companion/library/CMakeLists.txt), and this one is the file
# tarvelo-cli.exe embeds for export-dll --x64, so the zip and the CLI cannot disagree.
mkdir -p "$stage/x64"
cp build/win32/companion/x86_64/VF.dll "$stage/x64/"
license=packaging/LICENSE-unstated.txt
[[ -f LICENSE ]] && license=LICENSE
for pair in "README.md README.txt" "$license LICENSE.txt"; do
  read -r from to <<<"$pair"
  # CR LF line ends, for Notepad; a CR already there is not doubled.
  sed -e 's/\r$//' -e 's/$/\r/' "$from" >"$stage/$to"
done
zip="$out/Tarvelo-$version-win32.zip"
# Fixed order, times (SOURCE_DATE_EPOCH) and modes; one folder inside, as a user
# unpacking it expects, and x64/ within it.
python3 - "$stage" "$zip" "Tarvelo-$version-win32" <<'EOF'
import os, sys, time, zipfile
stage, target, folder = sys.argv[1:]
when = time.gmtime(max(int(os.environ["SOURCE_DATE_EPOCH"]), 315532800))[:6]
with zipfile.ZipFile(target, "w") as archive:
    names = sorted(os.path.relpath(os.path.join(top, name), stage).replace(os.sep, "/")
                   for top, _, files in os.walk(stage) for name in files)
    for name in names:
        info = zipfile.ZipInfo(f"{folder}/{name}", date_time=when)
        info.compress_type = zipfile.ZIP_DEFLATED
        info.create_system = 3
        info.external_attr = 0o100644 << 16
        with open(os.path.join(stage, name), "rb") as f:
            archive.writestr(info, f.read(), compresslevel=9)
EOF
tests/packaging/check_win_zip.sh "$zip" >&2
cp "$deb" "$out/"

if ((lint)); then
  say "lintian"
  lintian --fail-on error --info --tag-display-limit 0 "$out/$(basename "$deb")" >&2
fi

(cd "$out" && sha256sum "$(basename "$deb")" "$(basename "$zip")" >SHA256SUMS)
if ((sign)); then
  sign_sums "$out" "$root/build/release/tarvelo-cli"
fi
say "release files in $out:"
ls -l "$out" >&2
