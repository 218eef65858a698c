#!/usr/bin/env bash
# Static checks of a VF.dll: its format, exports, imports, calling convention and version
# resource. The i686 file's code runs in the pe32 suite under qemu-i386, the x86_64
# file's in the Windows suite under Wine.
# Usage: check_vf_dll.sh TOOL_PREFIX VF.dll   (TOOL_PREFIX i686-w64-mingw32- or x86_64-w64-mingw32-)
set -uo pipefail

prefix=$1
dll=$2
objdump=${prefix}objdump
windres=${prefix}windres
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

[[ -f $dll ]] || { echo "FAIL: $dll does not exist" >&2; exit 1; }

case $prefix in
  i686-*) format=pei-i386 magic=010b machine=014c ;;
  x86_64-*) format=pei-x86-64 magic=020b machine=8664 ;;
  *) echo "FAIL: no VF.dll is built with $prefix" >&2; exit 1 ;;
esac
header=$("$objdump" -f "$dll")
grep -q "file format $format\$" <<<"$header" || fail "not a $format file"

private=$("$objdump" -p "$dll")
# PE32 or PE32+, for that machine.
grep -qE "^Magic[[:space:]]+$magic" <<<"$private" || fail "optional header magic is not $magic"
[[ $(od -An -tx2 -j $(($(od -An -tu4 -j 60 -N4 "$dll") + 4)) -N2 "$dll" | tr -d ' ') == "$machine" ]] ||
  fail "machine is not 0x$machine"
exports=$(sed -n '/^The Export Tables/,/^PE File/p' <<<"$private")

grep -qE '^Name[[:space:]]+[0-9a-f]+ VF\.dll$' <<<"$exports" || fail "export directory is not named VF.dll"
grep -qE '^Ordinal Base[[:space:]]+1$' <<<"$exports" || fail "ordinal base is not 1"
address_entries=$(grep -cE '^[[:space:]]+\[ *[0-9]+\] \+base\[' <<<"$exports")
name_entries=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,$p' <<<"$exports" | grep -cE '^[[:space:]]+\[')
[[ $address_entries == 3 && $name_entries == 3 ]] ||
  fail "expected exactly three exports, found $address_entries addresses and $name_entries names"

# The RVA of the export that has ordinal $1 and the name $2.
export_rva() {
  local ordinal=$1 name=$2 rva
  rva=$(grep -E "^[[:space:]]+\[ *[0-9]+\] \+base\[ *$ordinal\] [0-9a-f]+ Export RVA" <<<"$exports" |
    sed -E 's/.*\+base\[ *[0-9]+\] ([0-9a-f]+) Export RVA.*/\1/')
  # Names are listed in order; a name's index in that table is its ordinal minus the base.
  grep -qE "^[[:space:]]+\[ *$((ordinal - 1))\] $name\$" <<<"$exports" || return 1
  echo "$rva"
}
rva_plain=$(export_rva 1 VF_GetFileMD5) || fail "VF_GetFileMD5 is not ordinal 1"
rva_wide=$(export_rva 2 VF_GetFileMD5Ex) || fail "VF_GetFileMD5Ex is not ordinal 2"
rva_verify=$(export_rva 3 VF_VerifyList) || fail "VF_VerifyList is not ordinal 3"

imports=$(grep -E '^[[:space:]]+DLL Name:' <<<"$private" | awk '{print toupper($3)}' | sort -u)
[[ -n $imports ]] || fail "no import table"
while read -r name; do
  case $name in
    KERNEL32.DLL | USER32.DLL | MSVCRT.DLL) ;;
    *) fail "imports $name" ;;
  esac
done <<<"$imports"

# stdcall: each function removes its own arguments, so its first return pops them: three
# 4-byte ones for the digests (12 bytes), and for VF_VerifyList two pointers, a 64-bit
# number and a pointer (20 bytes). x64 has one calling convention, in which the caller
# removes them.
image_base=$(grep -E '^ImageBase' <<<"$private" | awk '{print $2}')
stdcall_returns=("$rva_plain 0xc" "$rva_wide 0xc" "$rva_verify 0x14")
[[ $format == pei-i386 ]] || stdcall_returns=()
for export in "${stdcall_returns[@]}"; do
  read -r rva pops <<<"$export"
  start=$(printf '0x%x' $((16#$image_base + 16#$rva)))
  first_ret=$("$objdump" -d --start-address="$start" "$dll" | grep -m1 -E '[[:space:]]ret[[:space:]]*')
  grep -qE "ret[[:space:]]+\\\$$pops\$" <<<"$first_ret" || fail "the export at RVA $rva does not end in ret \$$pops: $first_ret"
done

version=$("$windres" -i "$dll" -O rc 2>/dev/null)
grep -qE '^[[:space:]]*FILEVERSION 1, 0, 1, 0$' <<<"$version" || fail "file version is not 1.0.1.0"
grep -qE '^[[:space:]]*PRODUCTVERSION 1, 0, 1, 0$' <<<"$version" || fail "product version is not 1.0.1.0"
grep -qE 'BLOCK "080404B0"' <<<"$version" || fail "no string table 080404B0"
grep -qE 'VALUE "Translation", 0x804, 1200$' <<<"$version" || fail "translation is not 0x0804, 0x04B0"
for key in FileDescription ProductName Comments CompanyName LegalCopyright FileVersion ProductVersion; do
  grep -qE "VALUE \"$key\"," <<<"$version" || fail "version string $key missing"
done

if ((failures)); then
  exit 1
fi
calls=stdcall
[[ $format == pei-i386 ]] || calls="x64 calls"
echo "VF.dll: $format, exports VF_GetFileMD5 @1, VF_GetFileMD5Ex @2 and VF_VerifyList @3 in VF.dll, imports $(echo $imports), $calls, version 1.0.1.0 (080404B0), $(stat -c %s "$dll") bytes"
