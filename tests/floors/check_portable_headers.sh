#!/usr/bin/env bash
# Proves three rules of the floors: no portable file includes a Windows header, every
# portable header compiles on its own, seeing only the headers of its floor and the floors
# below it (the include folders its library has), and no files include each other in a
# loop, the Windows files of each floor's win/ folders included.
# Usage: check_portable_headers.sh CXX MANIFEST
#   MANIFEST: one line per floor, tab-separated: library, source root, its folders and its
#   include folders (each list ;-separated), as the build writes it.
# Prints every file that breaks a rule and exits 1 when there is one.
set -uo pipefail
cxx="$1"
manifest="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Headers only Windows has; a portable file includes none of them.
windows_header='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](windows|winbase|winnt|windef|winuser|winhttp|winioctl|winternl|shlobj|shellapi|shlwapi|commctrl|commdlg|objbase|ole2|restartmanager|ntstatus)\.h[>"]'

status=0
: >"$work/headers"
: >"$work/edges"
while IFS=$'\t' read -r floor root folders includes; do
  [[ -z $floor || $floor == \#* ]] && continue
  tr ';' '\n' <<<"$includes" | sed '/^$/d; s/^/-I/' >"$work/$floor.flags"
  IFS=';' read -ra floor_folders <<<"$folders"
  for folder in "${floor_folders[@]}"; do
    # Every include of a file of the tree, for the loop check; a file alone is a pair with itself.
    for file in "$root/$folder"/*.h "$root/$folder"/*.cpp "$root/$folder"/win/*.h "$root/$folder"/win/*.cpp; do
      [[ -e $file ]] || continue
      name="${file#"$root"/}"
      echo "$name $name" >>"$work/edges"
      sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" | while read -r included; do
        [[ -e $root/$included ]] && echo "$name $included" >>"$work/edges"
      done
    done
    for file in "$root/$folder"/*.h "$root/$folder"/*.cpp; do
      [[ -e $file ]] || continue
      # A _win file is the Windows half of a pair.
      [[ $file == *_win.h || $file == *_win.cpp ]] && continue
      if grep -Eiq "$windows_header" "$file"; then
        echo "$floor: ${file#"$root"/} includes a Windows header:"
        grep -Ein "$windows_header" "$file" | sed 's/^/    /'
        status=1
      fi
      [[ $file == *.h ]] && printf '%s\t%s\n' "$floor" "${file#"$root"/}" >>"$work/headers"
    done
  done
done <"$manifest"

# The header alone in a translation unit, with its floor's include folders only.
compile_one() {
  local work="$1" cxx="$2" floor="$3" header="$4" log
  local flags=()
  mapfile -t flags <"$work/$floor.flags"
  if ! log=$(printf '#include "%s"\n' "$header" |
    "$cxx" -std=c++20 -fsyntax-only -Wall -Wextra -Werror -x c++ "${flags[@]}" - 2>&1); then
    printf '%s: %s does not compile on its own:\n%s\n' "$floor" "$header" "$(head -n 8 <<<"$log" | sed 's/^/    /')"
    return 1
  fi
}
export -f compile_one

if ! loop=$(tsort <"$work/edges" 2>&1 >/dev/null) || [[ -n $loop ]]; then
  echo "files that include each other in a loop:"
  sed 's/^/    /' <<<"$loop"
  status=1
fi

while IFS=$'\t' read -r floor header; do
  printf '%s\0%s\0' "$floor" "$header"
done <"$work/headers" |
  xargs -0 -n 2 -P "$(nproc)" bash -c 'compile_one "$@"' compile_one "$work" "$cxx" || status=1
echo "portable headers compiled on their own: $(wc -l <"$work/headers")"
exit "$status"
