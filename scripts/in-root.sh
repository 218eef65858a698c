#!/usr/bin/env bash
# Runs a command inside a root made from scripts/minbase-root.sh, as root, with /proc,
# /sys and /dev mounted and an empty environment; whatever the command leaves running
# (a wineserver, Xvfb) is stopped and the mounts are taken away afterwards, also when
# it fails. The exit status is the command's.
#   scripts/in-root.sh ROOT COMMAND   COMMAND is run by the root's bash
set -euo pipefail
if (($# != 2)); then
  echo "usage: scripts/in-root.sh ROOT COMMAND" >&2
  exit 2
fi
root="$(realpath "$1")"
command="$2"

mounts=(proc sys dev dev/pts dev/shm)

unmount_all() {
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; --i)); do
    if mountpoint -q "$root/${mounts[i]}"; then umount "$root/${mounts[i]}" || umount -l "$root/${mounts[i]}"; fi
  done
}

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
cp /etc/resolv.conf "$root/etc/resolv.conf"
trap cleanup EXIT
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount --bind /dev/shm "$root/dev/shm"

env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  chroot "$root" /bin/bash -c "$command"
