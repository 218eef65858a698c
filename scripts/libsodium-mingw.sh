#!/usr/bin/env bash
# Builds libsodium for the Windows programs: Debian's own source package, the version the
# native build links, fetched with apt through a private configuration under build/ (the
# system's sources stay as they are), checked against scripts/libsodium.sha256, unpacked
# with Debian's patches, and built once per architecture as a static library:
#   build/libsodium/<arch>/include, build/libsodium/<arch>/lib/libsodium.a
# Run by scripts/deps.sh; does nothing when the libraries exist and this script and the
# checksums have not changed since.
set -euo pipefail
cd "$(dirname "$0")/.."

version=1.0.18-1+deb12u1
architectures=(i686 x86_64)
top="$PWD/build/libsodium"
stamp="$top/built-by"
recipe="$(cat scripts/libsodium-mingw.sh scripts/libsodium.sha256 | sha256sum | cut -d' ' -f1)"
if [[ -f $stamp && "$(cat "$stamp")" == "$recipe" ]]; then
  exit 0
fi

echo "libsodium: fetching Debian's source package $version"
apt_dir="$top/apt"
rm -rf "$top"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$top/download"
# The mirror the system's apt uses, as deb-src lines of a list only this script reads.
mirror="$(grep -hoE '^(URIs:|deb) *https?://[^ ]+/debian/?( |$)' /etc/apt/sources.list.d/*.sources /etc/apt/sources.list \
  2>/dev/null | grep -oE 'https?://[^ ]+' | head -n1 || true)"
mirror="${mirror:-http://deb.debian.org/debian}"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] ${mirror%/} bookworm main" \
  >"$apt_dir/sources.list"
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=/dev/null"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "Debug::NoLocking=1"
  -o "APT::Sandbox::User=root")
apt-get "${apt_options[@]}" update -qq
(cd "$top/download" && apt-get "${apt_options[@]}" source --download-only -qq "libsodium=$version")
(cd "$top/download" && sha256sum --check --strict "$OLDPWD/scripts/libsodium.sha256")

source_dir="$top/source"
dpkg-source --no-check -x "$top/download/libsodium_$version.dsc" "$source_dir" >/dev/null
# Debian's tarball is the project's git tree: configure is made here, as Debian's own build does.
(cd "$source_dir" && autoreconf -fi >/dev/null 2>&1)

for arch in "${architectures[@]}"; do
  echo "libsodium: building for $arch-w64-mingw32"
  work="$top/work-$arch"
  mkdir -p "$work"
  # Every function and object in its own section, so a program (VF.dll above all) keeps
  # only what it calls; the paths in the objects do not depend on this folder. The 32-bit
  # programs call in with a 4-byte-aligned stack (window and thread procedures), and
  # VF.dll has no use for unwind tables, nor for assert(), which needs the C run-time's
  # _assert (libsodium checks its own arithmetic with it). Not --enable-minimal: that
  # leaves out scrypt, which every password-protected minisign key needs.
  cflags="-O2 -DNDEBUG -ffunction-sections -fdata-sections -ffile-prefix-map=$source_dir=libsodium"
  cppflags=""
  if [[ $arch == i686 ]]; then
    cflags+=" -mincoming-stack-boundary=2 -fno-asynchronous-unwind-tables"
    # The 32-bit programs carry no AVX-512 code (their own MD5 stops at AVX2). configure
    # turns libsodium's on whenever the compiler can build it; this undoes its define.
    cppflags="-UHAVE_AVX512FINTRIN_H"
  fi
  (cd "$work" && CC="$arch-w64-mingw32-gcc-posix" CFLAGS="$cflags" CPPFLAGS="$cppflags" "$source_dir/configure" \
    --host="$arch-w64-mingw32" --prefix="$top/$arch" --disable-shared --enable-static \
    --disable-ssp --disable-pie --without-pthreads --disable-dependency-tracking >configure.log 2>&1) ||
    { tail -n 30 "$work/configure.log" >&2; exit 1; }
  make -C "$work" -j "$(nproc)" install >"$work/make.log" 2>&1 || { tail -n 30 "$work/make.log" >&2; exit 1; }
  rm -rf "$work"
done
rm -rf "$source_dir" "$apt_dir"
echo "$recipe" >"$stamp"
