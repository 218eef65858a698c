#!/usr/bin/env bash
# Builds the release files twice and checks that the two builds are the same bytes: the
# .deb, the zip, and so every file in them. Each build starts from a fresh clone of the
# current commit (uncommitted changes are not part of it), in a folder of its own, at its
# own time, with the compiler cache off, and builds only what ships (scripts/release.sh
# --no-sign: preset release and the win32 files). The second build runs in another time
# zone with another umask, which release.sh must make no difference. On any difference it
# runs diffoscope on the differing files and exits 1.
#
# Usage: scripts/reproducible.sh [--jobs N] [--out DIR]
#   --out DIR   copies the first build's files (unsigned) to DIR when the two agree
# libsodium for the Windows files is a static input both builds link as it is: it is
# taken from TARVELO_SODIUM_MINGW_DIR, or from this checkout's build/libsodium when
# scripts/libsodium-mingw.sh has built it there, so it is built once, not in each clone
# (~1.5 minutes each). Its own build is pinned by scripts/libsodium.sha256; the two
# builds compared here are of everything this tree compiles.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

jobs=2
copy_to=""
while (($#)); do
  case "$1" in
    --jobs) jobs="$2"; shift 2 ;;
    --out) copy_to="$2"; shift 2 ;;
    *) echo "usage: scripts/reproducible.sh [--jobs N] [--out DIR]" >&2; exit 2 ;;
  esac
done

say() { printf 'reproducible: %s\n' "$*" >&2; }

commit="$(git rev-parse HEAD)"
if [[ -n "$(git status --porcelain --untracked-files=no)" ]]; then
  say "note: uncommitted changes are not built; this checks commit ${commit:0:12}"
fi
export SOURCE_DATE_EPOCH="$(git log -1 --format=%ct "$commit")"

sodium="${TARVELO_SODIUM_MINGW_DIR:-$root/build/libsodium}"
if [[ ! -f $sodium/i686/lib/libsodium.a ]]; then
  [[ -z ${TARVELO_SODIUM_MINGW_DIR:-} ]] || { say "$sodium holds no libsodium"; exit 1; }
  ./scripts/libsodium-mingw.sh
fi
sodium="$(cd "$sodium" && pwd)"

work="$root/build/reproducible"
rm -rf "$work"
mkdir -p "$work"
# Two folders of different names and lengths, so no path can pass for the other.
dirs=("$work/a" "$work/second-build/tarvelo")
started=$(date +%s)
for i in 0 1; do
  dir=${dirs[i]}
  mkdir -p "$(dirname "$dir")"
  git clone --quiet --no-checkout "$root" "$dir"
  git -C "$dir" checkout --quiet --detach "$commit"
  say "build $((i + 1)) of 2 in $dir"
  # lintian looks at the first build's .deb; the second is compared with it.
  tz=UTC mask=022 lint=()
  ((i == 1)) && tz=Asia/Shanghai mask=002 lint=(--no-lintian)
  (
    cd "$dir"
    umask "$mask"
    TZ=$tz CCACHE_DISABLE=1 TARVELO_CCACHE=OFF TARVELO_SODIUM_MINGW_DIR="$sodium" \
      ./scripts/release.sh --no-sign "${lint[@]}" --jobs "$jobs" --out "$work/out-$((i + 1))"
  ) >"$work/build-$((i + 1)).log" 2>&1 || { tail -n 40 "$work/build-$((i + 1)).log" >&2; say "build $((i + 1)) failed"; exit 1; }
  say "build $((i + 1)) done after $(($(date +%s) - started)) s"
done

# The files, and the files inside the .deb and the zip, one by one.
different=()
for file in "$work"/out-1/*; do
  name=$(basename "$file")
  if ! cmp -s "$file" "$work/out-2/$name"; then
    different+=("$name")
  fi
done
[[ "$(ls "$work/out-1")" == "$(ls "$work/out-2")" ]] || { say "the builds made different files"; different+=(.); }
for i in 1 2; do
  unpacked="$work/unpacked-$i"
  mkdir -p "$unpacked/deb" "$unpacked/zip"
  dpkg-deb -x "$work"/out-$i/*.deb "$unpacked/deb"
  python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$work"/out-$i/*.zip "$unpacked/zip"
done
diff -r "$work/unpacked-1" "$work/unpacked-2" >&2 || different+=("(unpacked files)")

if ((${#different[@]})); then
  say "NOT reproducible: ${different[*]}"
  for name in "${different[@]}"; do
    [[ -f $work/out-1/$name ]] || continue
    diffoscope --text - "$work/out-1/$name" "$work/out-2/$name" >&2 || true
  done
  exit 1
fi
say "the two builds are byte for byte the same:"
(cd "$work/out-1" && sha256sum ./* | sed 's|\./||') >&2
say "every file inside them too: $(find "$work/unpacked-1" -type f | wc -l) files"
if [[ -n $copy_to ]]; then
  rm -rf "$copy_to"
  mkdir -p "$copy_to"
  cp "$work"/out-1/* "$copy_to/"
fi
