#!/usr/bin/env bash
# Static checks of the i686 VF.dll that no test can make by running it here (the kernel
# runs no 32-bit code): its format, exports, imports, calling convention and version.
# Usage: check_vf_dll.sh TOOL_PREFIX VF.dll   (TOOL_PREFIX e.g. i686-w64-mingw32-)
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

header=$("$objdump" -f "$dll")
grep -q 'file format pei-i386$' <<<"$header" || fail "not a pei-i386 file"

private=$("$objdump" -p "$dll")
exports=$(sed -n '/^The Export Tables/,/^PE File/p' <<<"$private")

grep -qE '^Name[[:space:]]+[0-9a-f]+ VF\.dll$' <<<"$exports" || fail "export directory is not named VF.dll"
grep -qE '^Ordinal Base[[:space:]]+1$' <<<"$exports" || fail "ordinal base is not 1"
address_entries=$(grep -cE '^[[:space:]]+\[ *[0-9]+\] \+base\[' <<<"$exports")
name_entries=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,$p' <<<"$exports" | grep -cE '^[[:space:]]+\[')
[[ $address_entries == 1 && $name_entries == 1 ]] ||
  fail "expected exactly one export, found $address_entries addresses and $name_entries names"
grep -qE '^[[:space:]]+\[ *0\] VF_GetFileMD5$' <<<"$exports" || fail "the export is not named VF_GetFileMD5"
export_rva=$(grep -E '^[[:space:]]+\[ *0\] \+base\[ *1\] [0-9a-f]+ Export RVA' <<<"$exports" |
  sed -E 's/.*\+base\[ *1\] ([0-9a-f]+) Export RVA.*/\1/')
[[ -n $export_rva ]] || fail "VF_GetFileMD5 is not ordinal 1"

imports=$(grep -E '^[[:space:]]+DLL Name:' <<<"$private" | awk '{print toupper($3)}' | sort -u)
[[ -n $imports ]] || fail "no import table"
while read -r name; do
  case $name in
    KERNEL32.DLL | USER32.DLL | MSVCRT.DLL) ;;
    *) fail "imports $name" ;;
  esac
done <<<"$imports"

# stdcall: the function removes its three 4-byte arguments, so every return pops 12 bytes.
if [[ -n $export_rva ]]; then
  image_base=$(grep -E '^ImageBase' <<<"$private" | awk '{print $2}')
  start=$(printf '0x%x' $((16#$image_base + 16#$export_rva)))
  first_ret=$("$objdump" -d --start-address="$start" "$dll" | grep -m1 -E '[[:space:]]ret[[:space:]]*')
  grep -qE 'ret[[:space:]]+\$0xc$' <<<"$first_ret" || fail "VF_GetFileMD5 does not end in ret \$0xc: $first_ret"
fi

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
echo "VF.dll: pei-i386, one export VF_GetFileMD5 @1 in VF.dll, imports $(echo $imports), ret \$0xc, version 1.0.1.0 (080404B0)"
