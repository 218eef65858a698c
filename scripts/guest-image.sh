#!/usr/bin/env bash
# Makes the guest the release build's programs run in: a Debian 12 amd64 system (its
# kernel runs 32-bit processes, this machine's does not) with 32-bit Wine, Xvfb and the
# fonts the tool needs, on an ext4 disk image booted by scripts/guest-run.sh. Its init
# mounts the folder the host shares, runs that folder's run.sh and powers off. The Wine
# prefix is made by one boot here, since under emulation that takes minutes.
# Kept in build/guest and made again only when this script changes. Needs root.
#   scripts/guest-image.sh [DIR]   DIR defaults to build/guest; prints DIR
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
dir="$(realpath -m "${1:-$repo/build/guest}")"

if [[ $(id -u) -ne 0 ]]; then
  echo "guest-image: debootstrap and chroot need root" >&2
  exit 2
fi

stamp="$(sha256sum "$0" | cut -d' ' -f1)"
if [[ -f $dir/disk.ext4 && "$(cat "$dir/stamp" 2>/dev/null)" == "$stamp" ]]; then
  echo "$dir"
  exit 0
fi

say() { printf 'guest-image: %s\n' "$*" >&2; }
started=$SECONDS
mkdir -p "$dir"
rm -f "$dir/stamp"

clean="$("$repo/scripts/minbase-root.sh")"
root="$dir/root"
rm -rf "$root"
cp -a --reflink=auto "$clean" "$root"

# The guest's disk needs three modules at boot; an initramfs of only those (rather than
# of most modules) takes seconds to make instead of minutes.
mkdir -p "$root/etc/initramfs-tools/conf.d" "$root/etc/initramfs-tools/hooks"
echo MODULES=list >"$root/etc/initramfs-tools/conf.d/guest"
cat >"$root/etc/initramfs-tools/hooks/guest" <<'EOF'
#!/bin/sh
[ "$1" = prereqs ] && exit 0
. /usr/share/initramfs-tools/hook-functions
for module in virtio_pci virtio_blk ext4; do
  manual_add_modules "$module"
  echo "$module" >>"$DESTDIR/conf/modules"
done
EOF
chmod 755 "$root/etc/initramfs-tools/hooks/guest"

"$repo/scripts/in-root.sh" "$root" '
  set -e
  export DEBIAN_FRONTEND=noninteractive
  dpkg --add-architecture i386
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends linux-image-amd64 kmod \
    wine wine32:i386 xvfb xauth x11-utils x11-apps xdotool fonts-wine fonts-wqy-microhei locales >/dev/null
  # A Chinese system as the tool'"'"'s users run it: Wine takes code page 936 (GBK) for the
  # ANSI functions from this locale, and UTF-8 for the file names.
  localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
  apt-get clean
  rm -rf /var/lib/apt/lists/*
' || {
  say "FAILED: the packages could not be installed"
  exit 1
}
say "packages installed in $((SECONDS - started)) s"

# PID 1 of the guest. Everything the tests write goes to the shared folder or to /tmp
# (memory), so the disk is only read and a run can use it as a throw-away snapshot.
cat >"$root/usr/local/sbin/guest-init" <<'EOF'
#!/bin/sh
PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
export PATH
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mkdir -p /dev/pts /dev/shm /share
mount -t devpts devpts /dev/pts
mount -t tmpfs tmpfs /dev/shm
mount -t tmpfs tmpfs /tmp
hostname guest
modprobe 9pnet_virtio && modprobe 9p &&
  mount -t 9p -o trans=virtio,version=9p2000.L,msize=1048576 share /share ||
  echo "guest-init: the shared folder could not be mounted"
if grep -qw guest.shell /proc/cmdline; then
  echo "guest-init: a shell; the shared folder is /share, 'exit' powers off"
  setsid -c bash -l </dev/ttyS0 >/dev/ttyS0 2>&1
elif [ -f /share/run.sh ]; then
  (cd /share && env -i HOME=/root PATH="$PATH" LANG=zh_CN.UTF-8 TERM=dumb bash /share/run.sh \
    </dev/null >/share/guest.log 2>&1)
  echo $? >/share/status
fi
sync
umount /share 2>/dev/null
echo o >/proc/sysrq-trigger
sleep 60
EOF
chmod 755 "$root/usr/local/sbin/guest-init"

# The Wine settings every program in the guest starts with (see scripts/wine-run.sh for
# the why of each); run once by the first boot below.
cat >"$root/usr/local/sbin/guest-wine-prefix" <<'EOF'
#!/bin/bash
set -eu
export WINEPREFIX=/root/prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
Xvfb :9 -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
export DISPLAY=:9
wine wineboot --init
# No window manager here: Wine draws the title bars itself and does not wait for one.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f
for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif"; do
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v "$face" \
    /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f
done
cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
wineserver -w
test -f "$WINEPREFIX/system.reg"
EOF
chmod 755 "$root/usr/local/sbin/guest-wine-prefix"

kernel=("$root"/boot/vmlinuz-*)
initrd=("$root"/boot/initrd.img-*)
[[ ${#kernel[@]} == 1 && -f ${kernel[0]} && -f ${initrd[0]} ]] || {
  say "FAILED: no single kernel and initrd in the root"
  exit 1
}
cp "${kernel[0]}" "$dir/vmlinuz"
cp "${initrd[0]}" "$dir/initrd.img"

# Written with mkfs.ext4 -d: no loop device, nothing mounted on the host. Room for the
# prefix beside the files.
image_started=$SECONDS
used_mib=$(du -sm "$root" | cut -f1)
rm -f "$dir/disk.ext4"
truncate -s "$((used_mib + 1024))M" "$dir/disk.ext4"
mkfs.ext4 -q -F -L guest -d "$root" "$dir/disk.ext4"
rm -rf "$root"
say "disk image written in $((SECONDS - image_started)) s"

prepare_started=$SECONDS
share="$dir/prepare"
rm -rf "$share"
mkdir -p "$share"
echo 'exec /usr/local/sbin/guest-wine-prefix' >"$share/run.sh"
GUEST_WRITABLE=1 GUEST_TIMEOUT=900 "$repo/scripts/guest-run.sh" "$dir" "$share" >&2 || {
  say "FAILED: the first boot could not make the Wine prefix:"
  cat "$share/guest.log" >&2 2>/dev/null || true
  exit 1
}
rm -rf "$share"
say "Wine prefix made by the first boot in $((SECONDS - prepare_started)) s"

echo "$stamp" >"$dir/stamp"
say "made in $((SECONDS - started)) s; the disk holds $(du -sh "$dir/disk.ext4" | cut -f1)"
echo "$dir"
