#!/usr/bin/env bash
# The i686 files a publisher ships, as the win32 preset built them: each is PE32 for
# i386 with the expected subsystem, imports only DLLs every Windows has (no libstdc++,
# libgcc or libwinpthread beside it), and carries no debug information and no AVX-512
# instruction; the two programs are large-address-aware; Tarvelo.exe carries its manifest. Exits 77 (skipped) when that build is not there.
# Usage: check_shipped_i686.sh TOOL_PREFIX WIN32_BUILD_DIR   (TOOL_PREFIX e.g. i686-w64-mingw32-)
set -uo pipefail

prefix=$1
dir=$2
objdump=${prefix}objdump
windres=${prefix}windres
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

for file in Tarvelo.exe tarvelo-cli.exe VF.dll; do
  if [[ ! -f $dir/$file ]]; then
    echo "skipped: no $dir/$file (build it: cmake --preset win32 && cmake --build --preset win32)"
    exit 77
  fi
done

# Every Windows since 7 has these; the static run-times leave nothing else to ship.
system_dlls=" KERNEL32.DLL USER32.DLL GDI32.DLL COMCTL32.DLL COMDLG32.DLL SHELL32.DLL OLE32.DLL "
system_dlls+="OLEAUT32.DLL ADVAPI32.DLL SHLWAPI.DLL UXTHEME.DLL MSVCRT.DLL WS2_32.DLL VERSION.DLL NTDLL.DLL "
system_dlls+="WINHTTP.DLL RSTRTMGR.DLL "

check() {
  local file=$1 subsystem=$2 path=$dir/$1
  "$objdump" -f "$path" | grep -q 'file format pei-i386$' || fail "$file is not PE32 for i386"
  local headers
  headers=$("$objdump" -p "$path")
  grep -qE "^Subsystem[[:space:]]+0000000[0-9][[:space:]]+\($subsystem\)$" <<<"$headers" ||
    fail "$file: subsystem is not $subsystem: $(grep -E '^Subsystem' <<<"$headers")"
  local dll
  for dll in $(grep -E '^[[:space:]]+DLL Name:' <<<"$headers" | awk '{print toupper($3)}' | sort -u); do
    [[ $system_dlls == *" $dll "* ]] || fail "$file imports $dll, which Windows does not have"
  done
  local debug
  debug=$("$objdump" -h "$path" | awk '$2 ~ /^\.debug/ {print $2}' | tr '\n' ' ')
  [[ -z $debug ]] || fail "$file carries debug information: $debug"
}

check Tarvelo.exe "Windows GUI"
check tarvelo-cli.exe "Windows CUI"
check VF.dll "Windows GUI"
characteristics=$("$objdump" -p "$dir/VF.dll" | awk '/^Characteristics/ {print $2; exit}')
(((characteristics & 0x2000) != 0)) || fail "VF.dll is not marked as a DLL (characteristics $characteristics)"
# Without IMAGE_FILE_LARGE_ADDRESS_AWARE a 32-bit program has 2 GiB of address space
# wherever it runs, which a large update's rows outgrow.
for file in Tarvelo.exe tarvelo-cli.exe; do
  characteristics=$("$objdump" -p "$dir/$file" | awk '/^Characteristics/ {print $2; exit}')
  (((characteristics & 0x0020) != 0)) || fail "$file is not large-address-aware (characteristics $characteristics)"
done

# The manifest (resource type 24) as text: windres prints it as C strings, one per line.
manifest=$("$windres" -i "$dir/Tarvelo.exe" -O rc 2>/dev/null |
  sed -n '/^1 24 /,/^END/p' | sed -E 's/^[[:space:]]*"//; s/(\\n)?"$//; s/""/"/g' | tr -s ' \n' ' ')
[[ -n $manifest ]] || fail "Tarvelo.exe has no manifest"
grep -qE 'name="Microsoft\.Windows\.Common-Controls" version="6\.0\.0\.0"' <<<"$manifest" ||
  fail "the manifest does not ask for common controls 6"
grep -qE '<longPathAware[^>]*>true</longPathAware>' <<<"$manifest" || fail "the manifest is not longPathAware"
grep -qE '<dpiAware(ness)?[^>]*>[^<]*(true|PerMonitor)[^<]*</dpiAware(ness)?>' <<<"$manifest" ||
  fail "the manifest declares no DPI awareness"

# The 32-bit dispatch stops at AVX2 (no test could run a 32-bit AVX-512 kernel), so no
# instruction touches a 512-bit or a mask register.
for file in Tarvelo.exe tarvelo-cli.exe; do
  avx512=$("$objdump" -d "$dir/$file" | grep -cE '%(zmm[0-9]+|k[0-7])\b')
  ((avx512 == 0)) || fail "$file holds $avx512 AVX-512 instructions"
done

if ((failures)); then
  exit 1
fi
echo "Tarvelo.exe (GUI), tarvelo-cli.exe (console), VF.dll: PE32 i386, system DLLs only, no debug information, no AVX-512; the programs large-address-aware; manifest: common controls 6, longPathAware, DPI aware"
