#!/usr/bin/env bash
# Installs what the build, the tests and the benchmarks need; only what is missing.
#   --minbase  installs only what scripts/minbase-root.sh needs to make a Debian root
set -euo pipefail

# Installed without recommends, so every tool the build and the scripts call is named
# here, even one a full Debian happens to have (CMake finds libsodium with pkg-config;
# the benchmarks run python3 and strace; the release packaging runs scdoc, lintian,
# diffoscope and zsh; the package check makes a minimal root with debootstrap; the
# program loads libcurl4 itself when it fetches a URL, so it is named beside its headers).
# The release build's guest (scripts/guest-image.sh) is booted by qemu-system-x86_64
# and its disk written by mkfs.ext4 -d. scripts/newcomer-check.sh tries this list in a
# minimal root.
packages=(
  cmake ninja-build pkg-config g++ clang libclang-rt-14-dev
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  wine64 xvfb xauth x11-utils imagemagick
  googletest libgtest-dev libbenchmark-dev nlohmann-json3-dev
  hyperfine openssl coreutils rhash hashdeep libxml2-utils python3 strace rsync
  fonts-wqy-microhei fonts-wine
  qemu-user gcc-multilib g++-multilib
  libsodium-dev minisign ccache git
  libcurl4 libcurl4-openssl-dev nginx-light curl
  dpkg-dev make autoconf automake libtool
  scdoc lintian diffoscope-minimal zsh
  debootstrap debian-archive-keyring
  qemu-system-x86 e2fsprogs
)
if [[ "${1:-}" == --minbase ]]; then
  packages=(debootstrap debian-archive-keyring)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "deps: installing ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# libsodium for the Windows programs, built from Debian's source package.
if [[ "${1:-}" != --minbase ]]; then
  "$(dirname "$0")/libsodium-mingw.sh"
fi
