#!/usr/bin/env bash
# The peak memory of `tarvelo-cli update` on a release of many files with long names:
# the first install into an empty folder, then a run that finds it up to date, each
# under /usr/bin/time -v. The files are tiny (each holds its own name) so that a million
# fit on a disk. With EMULATOR (e.g. "qemu-i386 -cpu max") and LIMIT_KIB the runs go
# through the emulator inside `ulimit -v`, for the 32-bit build.
# Usage: bench/update_memory.sh [CLI] [FILES] [WORK]
#   CLI defaults to build/native/tarvelo-cli, FILES to 1000000, WORK to a new folder
#   under /tmp (removed at the end unless KEEP=1; the release and its list are reused
#   when WORK already holds them).
set -euo pipefail
cli="$(realpath "${1:-build/native/tarvelo-cli}")"
files="${2:-1000000}"
work="${3:-}"
emulator="${EMULATOR:-}"
limit="${LIMIT_KIB:-unlimited}"
if [ -z "$work" ]; then
  work="$(mktemp -d)"
fi
mkdir -p "$work"
if [ "${KEEP:-0}" != 1 ]; then
  trap 'rm -rf "$work"' EXIT
fi

release="$work/release"
list="$work/list.xml"
install="$work/install"
if [ ! -f "$list" ]; then
  rm -rf "$release"
  python3 - "$release" "$files" <<'PY'
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
per_folder = 1000
for i in range(count):
    folder = os.path.join(root, f"components_{i // per_folder:04d}")
    if i % per_folder == 0:
        os.makedirs(folder)
    # 67 characters from the release's root: a folder of 15, a name of 51.
    name = f"module_resource_localized_strings_{i:08d}_v1.dat"
    with open(os.path.join(folder, name), "w") as out:
        out.write(name)
PY
  "$cli" scan "$release" -o "$list" --quiet
fi
echo "rows: $(grep -c '<Param ' "$list" || true), list bytes: $(stat -c %s "$list")" >&2

measure() {
  local label="$1"
  local log="$work/time-$label.txt"
  local status=0
  (ulimit -v "$limit"; /usr/bin/time -v $emulator "$cli" update "$install" --list "$list" --quiet) \
    >"$work/out-$label.txt" 2>"$log" || status=$?
  local rss wall
  rss="$(sed -n 's/^\s*Maximum resident set size (kbytes): //p' "$log")"
  wall="$(sed -n 's/^\s*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$log")"
  printf '%-12s exit %d  peak RSS %s MB  wall %s  stdout: %s\n' "$label" "$status" "$((rss / 1024))" "$wall" \
    "$(tr '\n' ' ' <"$work/out-$label.txt")"
  if [ "$status" -ne 0 ]; then grep -v '^\s' "$log" | grep -v 'Command being timed' >&2 || true; fi
}

rm -rf "$install"
mkdir -p "$install"
measure first-install
# The digest cache keeps only files written a few seconds back, as a real later run finds them.
sleep 4
measure up-to-date
measure up-to-date-2
