#!/usr/bin/env bash
# Boots the guest made by scripts/guest-image.sh under full-system emulation, with
# SHARE as its /share: the guest runs SHARE/run.sh (its output to SHARE/guest.log) and
# powers off. The exit status is run.sh's, 124 when the boot outlived GUEST_TIMEOUT
# seconds (default 900). The disk is a snapshot: nothing a run writes outside /share
# stays, unless GUEST_WRITABLE=1. --shell gives a root shell on this terminal instead.
#   scripts/guest-run.sh GUEST_DIR SHARE [--shell]
set -euo pipefail
if (($# < 2 || $# > 3)) || [[ $# == 3 && $3 != --shell ]]; then
  echo "usage: scripts/guest-run.sh GUEST_DIR SHARE [--shell]" >&2
  exit 2
fi
guest="$(realpath "$1")"
share="$(realpath "$2")"
shell="${3:-}"

append="console=ttyS0 root=/dev/vda rw init=/usr/local/sbin/guest-init panic=-1 quiet"
snapshot=",snapshot=on"
[[ ${GUEST_WRITABLE:-} == 1 ]] && snapshot=""
[[ -n $shell ]] && append+=" guest.shell"

rm -f "$share/status" "$share/guest.log"
# -smap off: QEMU 7.2's emulation faults the guest kernel on its return to 32-bit
# processes with it on. Each emulated processor is a thread of this machine's: as many
# as it has, from 2 to 8 (GUEST_CPUS sets another number).
cores=$(nproc)
cpus="${GUEST_CPUS:-$((cores < 2 ? 2 : cores > 8 ? 8 : cores))}"
qemu=(qemu-system-x86_64 -accel tcg,thread=multi -cpu max,-smap -m 3072 -smp "$cpus"
  -nographic -no-reboot -nic none
  -kernel "$guest/vmlinuz" -initrd "$guest/initrd.img" -append "$append"
  -drive "file=$guest/disk.ext4,format=raw,if=virtio$snapshot"
  -virtfs "local,path=$share,mount_tag=share,security_model=none,id=share")

if [[ -n $shell ]]; then
  exec "${qemu[@]}"
fi
status=0
timeout "${GUEST_TIMEOUT:-900}" "${qemu[@]}" </dev/null || status=$?
if ((status == 124)); then
  echo "guest-run: the guest did not power off within ${GUEST_TIMEOUT:-900} s" >&2
  exit 124
fi
if [[ ! -f $share/status ]]; then
  echo "guest-run: the guest ended (qemu status $status) without running $share/run.sh to its end" >&2
  exit 1
fi
exit "$(cat "$share/status")"
