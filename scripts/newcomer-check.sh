#!/usr/bin/env bash
# Runs ./test.sh and ./run.sh as a newcomer would: in a Debian 12 root made with
# `debootstrap --variant=minbase`, from a fresh clone of this checkout's committed HEAD,
# with an empty environment. What a minimal Debian lacks and scripts/deps.sh does not
# name shows here, never on a machine that happens to have it. Run by hand, as root;
# not part of CI (the first run downloads a root and builds everything from nothing).
#   NEWCOMER_ROOT   where the root is kept (default build/newcomer-root); made once, reused
#   NEWCOMER_STEPS  what runs inside (default: ./test.sh, then ./run.sh and ./run.sh --version)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
# Absolute and without links: processes are told to be inside by their /proc/PID/root.
root="$(realpath -m "${NEWCOMER_ROOT:-$repo/build/newcomer-root}")"
steps="${NEWCOMER_STEPS:-./test.sh && ./run.sh && ./run.sh --version}"

if [[ $(id -u) -ne 0 ]]; then
  echo "newcomer-check: debootstrap, chroot and mount need root" >&2
  exit 2
fi

# The mirror this machine's apt uses, so the root gets the packages the host would.
mirror_of_host() {
  local uri
  uri="$(grep -hsoE '^URIs:[[:space:]]*[^[:space:]]+/debian/?$' /etc/apt/sources.list.d/*.sources | head -n1 |
    sed -E 's/^URIs:[[:space:]]*//')"
  [[ -n "$uri" ]] || uri="$(grep -hsoE '^deb[[:space:]]+(\[[^]]*\][[:space:]]+)?[^[:space:]]+/debian/?[[:space:]]' \
    /etc/apt/sources.list /etc/apt/sources.list.d/*.list | head -n1 | awk '{print $NF}')"
  echo "${uri:-http://deb.debian.org/debian}"
}

mounts=(proc sys dev dev/pts dev/shm)

unmount_all() {
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; --i)); do
    if mountpoint -q "$root/${mounts[i]}"; then umount "$root/${mounts[i]}" || umount -l "$root/${mounts[i]}"; fi
  done
}

# Whatever the steps left running in the root (a persistent wineserver, Xvfb) ends
# before its file systems are taken away.
stop_root_processes() {
  local pid_dir pid
  for pid_dir in /proc/[0-9]*; do
    pid="${pid_dir#/proc/}"
    [[ "$(readlink "$pid_dir/root" 2>/dev/null)" == "$root" ]] && kill "$pid" 2>/dev/null || true
  done
}

cleanup() {
  stop_root_processes
  sleep 1
  unmount_all
}

# A run that was killed may have left its mounts behind.
unmount_all

if [[ ! -e "$root/.made" ]]; then
  "$repo/scripts/deps.sh" --newcomer
  mirror="$(mirror_of_host)"
  rm -rf "$root.partial"
  echo "newcomer-check: making a minbase bookworm root from $mirror"
  started=$SECONDS
  debootstrap --variant=minbase bookworm "$root.partial" "$mirror"
  # The root's apt reads the same suites as the host's (updates and security included).
  if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    cp /etc/apt/sources.list.d/debian.sources "$root.partial/etc/apt/sources.list.d/"
    rm -f "$root.partial/etc/apt/sources.list"
  fi
  touch "$root.partial/.made"
  mv "$root.partial" "$root"
  echo "newcomer-check: root made in $((SECONDS - started)) s, $(du -sh "$root" | cut -f1)"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"

head="$(git -C "$repo" rev-parse HEAD)"
rm -rf "$root/root/tarvelo"
git clone -q --no-checkout "$repo" "$root/root/tarvelo"
git -C "$root/root/tarvelo" checkout -q --detach "$head"
echo "newcomer-check: $head cloned into $root/root/tarvelo"

trap cleanup EXIT
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount --bind /dev/shm "$root/dev/shm"

env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  chroot "$root" /bin/bash -c "cd /root/tarvelo && $steps"
echo "newcomer-check: passed"
