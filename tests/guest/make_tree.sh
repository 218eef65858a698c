#!/bin/sh
# The release tree both sides list, made the same way by the host and in the guest:
# names GBK holds and one it does not, an empty file, a file of several blocks and a
# sparse one past 4 GiB with bytes at its end.
#   make_tree.sh DIR
set -eu
dir=$1
rm -rf "$dir"
zh=$(printf '\350\265\204\346\272\220/\347\225\214\351\235\242')      # 资源/界面
mkdir -p "$dir/$zh" "$dir/big"
printf 'abc' >"$dir/a.txt"
: >"$dir/empty.dat"
yes tarvelo | head -c 3145739 >"$dir/$zh/$(printf '\347\232\256\350\202\244').pak"   # 皮肤.pak
printf 'readme' >"$dir/$(printf '\350\257\264\346\230\216').txt"                     # 说明.txt
printf 'hangul' >"$dir/$(printf '\355\225\234\352\270\200').txt"                     # 한글.txt, not in GBK
large="$dir/big/large.bin"
printf 'end of a large file' | dd of="$large" bs=1 seek=$((4 * 1024 * 1024 * 1024 + 1048576)) conv=notrunc 2>/dev/null
truncate -s $((4 * 1024 * 1024 * 1024 + 1048576 + 4096 + 7)) "$large"
