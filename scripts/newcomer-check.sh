#!/usr/bin/env bash
# Runs ./test.sh and ./run.sh as a newcomer would: in a Debian 12 root made with
# `debootstrap --variant=minbase`, from a fresh clone of this checkout's committed HEAD,
# with an empty environment. What a minimal Debian lacks and scripts/deps.sh does not
# name shows here, never on a machine that happens to have it. Run by hand, as root;
# not part of CI (the first run builds everything from nothing).
#   NEWCOMER_ROOT   where the root is kept (default build/newcomer-root): a copy of
#                   scripts/minbase-root.sh's root, made once, reused
#   NEWCOMER_STEPS  what runs inside (default: ./test.sh, then ./run.sh and ./run.sh --version)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
root="$(realpath -m "${NEWCOMER_ROOT:-$repo/build/newcomer-root}")"
steps="${NEWCOMER_STEPS:-./test.sh && ./run.sh && ./run.sh --version}"

if [[ $(id -u) -ne 0 ]]; then
  echo "newcomer-check: debootstrap, chroot and mount need root" >&2
  exit 2
fi

if [[ ! -e "$root/.made" ]]; then
  clean="$("$repo/scripts/minbase-root.sh")"
  rm -rf "$root"
  cp -a --reflink=auto "$clean" "$root"
fi

head="$(git -C "$repo" rev-parse HEAD)"
rm -rf "$root/root/tarvelo"
git clone -q --no-checkout "$repo" "$root/root/tarvelo"
git -C "$root/root/tarvelo" checkout -q --detach "$head"
echo "newcomer-check: $head cloned into $root/root/tarvelo"

"$repo/scripts/in-root.sh" "$root" "cd /root/tarvelo && $steps"
echo "newcomer-check: passed"
