#!/usr/bin/env bash
# Times tarvelo-cli update from a local release folder against peers, in one run with the
# page cache warm, and prints wall and CPU ratios:
#   (a) 10 files changed, warm digest cache:  update vs cp of just those 10 files, and vs
#       the same cp with the copies flushed to disk, which is what update does too
#   (b) nothing changed, warm digest cache:   update vs md5sum over the install
#   (c) 10 files changed, no digest cache:    update vs rsync -a --delete from the release
#   (d) 10 files changed, digest cache warm, page cache dropped before each run (root
#       only): update vs the same rsync, as a client's disk is between two updates
# Usage: bench/update_vs_peers.sh [CLI] [full|quick]
#   full:  200 files of 1-20 MiB (2 GiB); quick: 40 files of 1-8 MiB
set -euo pipefail
cli="$(realpath "${1:-build/native/tarvelo-cli}")"
scale="${2:-full}"
case "$scale" in
  full) files=200 max_mib=20 runs=5 ;;
  quick) files=40 max_mib=8 runs=5 ;;
  *) echo "scale must be full or quick" >&2; exit 2 ;;
esac

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$(dirname "$0")/make_trees.py" "$work" "$files" "$max_mib" 0
mv "$work/large" "$work/v1"
cp -a "$work/v1" "$work/v2"
# Ten files spread over the release get new content of the same size.
changed=()
for k in $(seq 0 9); do
  f="$work/v2/file$(printf %03d $((k * files / 10 + 1))).bin"
  head -c "$(stat -c %s "$f")" /dev/urandom >"$f"
  changed+=("$f")
done
"$cli" scan "$work/v1" --root "$work/v1" -o "$work/v1.json" --quiet
"$cli" scan "$work/v2" --root "$work/v2" -o "$work/v2.json" --quiet
cp -a "$work/v1" "$work/client"
# The digest cache keeps only files whose last write lies a few seconds back.
sleep 4
"$cli" update "$work/client" --list "$work/v1.json" --from "$work/v1" --quiet >/dev/null

# Puts the old release back: the ten files and the applied list.
cat >"$work/reset.sh" <<SH
for f in ${changed[*]}; do cp "$work/v1/\${f##*/}" "$work/client/\${f##*/}"; done
cp "$work/v1.json" "$work/client/.tarvelo/applied-list"
SH
cat >"$work/reset_cold.sh" <<SH
bash $work/reset.sh
rm -f "$work/client/.tarvelo/digests.cache"
rm -rf "$work/peer"; cp -a "$work/v1" "$work/peer"
SH
update="$cli update $work/client --list $work/v2.json --from $work/v2 --quiet"

echo "machine: $(nproc) cores; load average before: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
opts=(--warmup 1 --runs "$runs" --style basic)
# The old release with its digests in the cache, as a client has it between updates: the
# cache keeps only files whose last write lies a few seconds back.
warm="bash $work/reset.sh; sleep 4; $cli update $work/client --list $work/v1.json --from $work/v1 --quiet"
hyperfine "${opts[@]}" --export-json "$work/a.json" --prepare "$warm" \
  -n update-10-changed "$update" \
  -n cp-10-files "cp ${changed[*]} $work/client/" \
  -n cp-10-files-flushed "cp ${changed[*]} $work/client/ && sync ${changed[*]/#$work\/v2/$work/client}" >&2
"$cli" update "$work/client" --list "$work/v2.json" --from "$work/v2" --quiet >/dev/null
hyperfine "${opts[@]}" --export-json "$work/b.json" \
  -n update-up-to-date "$update" \
  -n md5sum "md5sum $work/client/*.bin" >&2
hyperfine "${opts[@]}" --export-json "$work/c.json" --prepare "bash $work/reset_cold.sh" \
  -n update-cold "$update" \
  -n rsync "rsync -a --delete $work/v2/ $work/peer/" >&2
if [[ $(id -u) -eq 0 ]]; then
  cat >"$work/reset_dropped.sh" <<SH
bash $work/reset.sh
sleep 4; $cli update $work/client --list $work/v1.json --from $work/v1 --quiet >/dev/null
rm -rf "$work/peer"; cp -a "$work/v1" "$work/peer"
sync; echo 3 >/proc/sys/vm/drop_caches
SH
  # No warm-up, which a dropped cache makes pointless, and more runs: cold runs spread wider.
  hyperfine --runs 10 --style basic --export-json "$work/d.json" --prepare "bash $work/reset_dropped.sh" \
    -n update-page-cache-dropped "$update" \
    -n rsync "rsync -a --delete $work/v2/ $work/peer/" >&2
else
  echo "(d) left out: dropping the page cache needs root" >&2
fi
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
# The last prepare put the old release back; the update must still bring the new one.
$update >/dev/null
"$cli" verify "$work/v2.json" --root "$work/client" --extra --quiet >/dev/null

"$(dirname "$0")/hyperfine_ratios.py" "$work" "$scale" \
  "(a) 10 changed, warm cache / cp of the 10|a.json|update-10-changed|cp-10-files|1.5" \
  "(a) 10 changed, warm cache / cp + flush|a.json|update-10-changed|cp-10-files-flushed|1.5" \
  "(b) nothing changed, warm cache / md5sum|b.json|update-up-to-date|md5sum|0.10" \
  "(c) 10 changed, no digest cache / rsync --delete|c.json|update-cold|rsync|1.0" \
  "(d) 10 changed, page cache dropped / rsync --delete|d.json|update-page-cache-dropped|rsync|1.0"
