#!/usr/bin/env bash
# The updater under bad luck, many times over: two releases of FILES small files, a
# client folder and a tree beside it; each round kills an update at a random moment
# (the test build's TARVELO_FAULT_AFTER, or SIGKILL after a random delay) with a random
# fault on the way (a change failing with ENOSPC, EBUSY, EACCES or EROFS; a source file
# that vanishes; a file or folder made immutable; a full disk), then recovers and checks
# that the folder is exactly one release (verify --extra), that nothing beside it or in
# its user folder changed, and that no journal is left.
#
#   scripts/soak-update.sh build/soak/tarvelo-cli [ROUNDS] [FILES]
#
# SOAK_SEED fixes the random choices (printed at the start), SOAK_DIR the work folder
# (kept on a failure, removed otherwise), SOAK_TMPFS=0 keeps the client off a small
# tmpfs (then no real full disk), SOAK_EXTRA_EVERY how often verify --extra runs. Needs a build with the test seams (TARVELO_TESTS on).
set -uo pipefail

cli=$(realpath "${1:?usage: scripts/soak-update.sh CLI [ROUNDS] [FILES]}")
rounds=${2:-1000}
files=${3:-20000}
seed=${SOAK_SEED:-$(( $(date +%s) % 1000000 ))}
work=${SOAK_DIR:-$(mktemp -d /tmp/tarvelo-soak.XXXXXX)}
mkdir -p "$work"
work=$(realpath "$work")
fault_exit=86

rel=$work/rel lists=$work/lists runs=$work/run
disk=$work/disk   # the client's volume: a tmpfs when it can be mounted
app=$disk/app sibling=$disk/app_sibling
mounted=0

say() { printf '%s\n' "$*" >&2; }

cleanup() {
  if [[ -n "${immutable:-}" ]]; then chattr -i "$immutable" 2>/dev/null; fi
  if ((mounted)); then umount "$disk" 2>/dev/null; fi
  if [[ "${keep:-0}" == 0 ]]; then rm -rf "$work"; fi
}
trap cleanup EXIT

# A random number in [0, n) in r, from two draws of bash's 15-bit generator; never in a
# subshell, which would draw from a generator of its own.
rand() { r=$(( ((RANDOM << 15) | RANDOM) % $1 )); }

# Release K's name and content for file i, empty when K has no such file. Of every 20
# files: 2 change, 1 moves to another folder, 1 exists in v1 only, 1 in v2 only.
file_of() {
  local k=$1 i=$2
  local a=$((i % 97)) b=$((i % 7)) kind=$((i % 20))
  case $kind in
    0|1) path=d$a/e$b/f$i.txt; content="v$k $i" ;;
    2) if ((k == 1)); then path=d$a/e$b/f$i.txt; else path=moved$a/f$i.txt; fi; content="moving $i" ;;
    3) if ((k == 1)); then path=d$a/e$b/f$i.txt; content="old $i"; else path=; fi ;;
    4) if ((k == 2)); then path=new$a/g$i.txt; content="added $i"; else path=; fi ;;
    *) path=d$a/e$b/f$i.txt; content="same $i" ;;
  esac
}

make_release() {
  local k=$1 root=$rel/v$1 i
  mkdir -p "$root"
  (cd "$root" && mkdir -p $(printf 'd%d/e0 d%d/e1 d%d/e2 d%d/e3 d%d/e4 d%d/e5 d%d/e6 moved%d new%d ' \
    $(for ((i = 0; i < 97; ++i)); do echo "$i $i $i $i $i $i $i $i $i"; done)))
  for ((i = 0; i < files; ++i)); do
    file_of "$k" "$i"
    [[ -n "$path" ]] && printf '%s' "$content" >"$root/$path"
  done
  : >"$root/empty.txt"
  # A file that becomes a folder, and a folder that becomes a file.
  if ((k == 1)); then
    printf 'plugins v1' >"$root/plugins"
    mkdir -p "$root/extras/deep"
    printf 'extras a' >"$root/extras/a.txt"
    printf 'extras b' >"$root/extras/deep/b.txt"
  else
    mkdir -p "$root/plugins"
    printf 'plugin x' >"$root/plugins/x.dll"
    printf 'plugin y' >"$root/plugins/y.dll"
    printf 'extras v2' >"$root/extras"
  fi
  find "$root" -type d -empty -delete
  "$cli" scan "$root" --root "$root" -o "$lists/v$k.json" --quiet || { say "cannot scan $root"; exit 1; }
}

# What must never change: the tree beside the client, the user's folder inside it and
# the entries of the client's parent.
checksum() {
  { tar --sort=name --numeric-owner -cf - -C "$disk" app_sibling app/userdata
    ls -A "$disk" | grep -vx fill; } | sha256sum | cut -d' ' -f1
}

# Which release the client holds: 1 or 2, 0 for neither, 3 for both (cannot be). Each
# round checks every row's digest with verify and the names in the folder against the
# release's; verify --extra, which takes seconds over 20,000 files, joins them every
# SOAK_EXTRA_EVERY rounds (a full check on its own).
files_in() { (cd "$1" && find . -path ./.tarvelo -prune -o -path ./userdata -prune -o ! -type d -print | sort); }
holds() {
  local extra=() one two
  (($1)) && extra=(--extra --exclude-dir userdata)
  "$cli" verify "$lists/v1.json" --root "$app" --quiet "${extra[@]}" >/dev/null 2>&1 &
  local p1=$!
  "$cli" verify "$lists/v2.json" --root "$app" --quiet "${extra[@]}" >/dev/null 2>&1
  two=$?
  wait $p1
  one=$?
  if ! (($1)); then
    files_in "$app" >"$runs/names"
    cmp -s "$runs/names" "$runs/names-v1" || one=1
    cmp -s "$runs/names" "$runs/names-v2" || two=1
  fi
  echo $(( (one == 0 ? 1 : 0) + (two == 0 ? 2 : 0) ))
}

update_to() {  # update_to K [extra args]: a run without faults
  local k=$1
  shift
  "$cli" update "$app" --list "$lists/v$k.json" --from "$rel/v$k" --quiet "$@"
}

# How many counted changes a whole run from release K to the other makes: the seam ends
# a run right after change N exactly when it makes at least N.
count_changes() {
  local k=$1 to=$((3 - $1)) low=1 high=1 status
  makes_at_least() {
    TARVELO_FAULT_AFTER=$1 update_to "$to" >/dev/null 2>&1
    status=$?
    update_to "$to" >/dev/null 2>&1 && update_to "$k" >/dev/null 2>&1 || { say "cannot reset to v$k"; exit 1; }
    ((status == fault_exit))
  }
  while makes_at_least "$high"; do low=$high; high=$((high * 2)); done
  while ((high - low > 1)); do
    local mid=$(((low + high) / 2))
    if makes_at_least "$mid"; then low=$mid; else high=$mid; fi
  done
  echo "$low"
}

mkdir -p "$rel" "$lists" "$runs" "$disk"
if [[ "${SOAK_TMPFS:-1}" != 0 && $(id -u) == 0 ]] &&
   mount -t tmpfs -o size=$((files * 4096 * 4 + 256 * 1048576)) tarvelo-soak "$disk" 2>/dev/null; then
  mounted=1
fi
say "seed $seed, $rounds rounds over $files files, work folder $work$( ((mounted)) && echo ', client on a tmpfs')"
say "cpu: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) cores"

start=$(date +%s.%N)
make_release 1
make_release 2
cp -a "$rel/v1" "$app"
mkdir -p "$app/userdata" "$sibling/.tarvelo/backup" "$disk/fill"
printf 'user settings' >"$app/userdata/settings.ini"
cp -a "$rel/v1/." "$sibling/"
printf 'not the updater'"'"'s' >"$sibling/.tarvelo/journal"
printf 'not the updater'"'"'s' >"$sibling/.tarvelo/backup/0"
update_to 1 >/dev/null || { say "cannot record v1 as applied"; exit 1; }
files_in "$rel/v1" >"$runs/names-v1"
files_in "$rel/v2" >"$runs/names-v2"
[[ $(holds 1) == 1 && $(holds 0) == 1 ]] || { say "the client does not hold v1 to begin with"; keep=1; exit 1; }
pristine=$(checksum)
say "made the releases and the client in $(echo "$(date +%s.%N) - $start" | bc) s"

t0=$(date +%s.%N); update_to 2 >/dev/null || exit 1; t1=$(date +%s.%N)
whole_ms=$(echo "($t1 - $t0) * 1000 / 1" | bc)
update_to 1 >/dev/null || exit 1
changes[1]=$(count_changes 1)
update_to 2 >/dev/null || exit 1
changes[2]=$(count_changes 2)
update_to 1 >/dev/null || exit 1
say "a whole run takes $whole_ms ms; v1 -> v2 makes ${changes[1]} changes, v2 -> v1 ${changes[2]}"

# A file that a run to release K fetches from its folder, and that the other release's
# client holds with other bytes: in path.
changing() { rand $((files / 20)); local i=$((r * 20)); rand 2; file_of "$1" $((i + r)); }

declare -A tally
cur=1 ended_old=0 ended_new=0 loop_start=$(date +%s.%N)
for ((round = 1; round <= rounds; ++round)); do
  RANDOM=$((seed * 7919 + round))
  to=$((3 - cur)) n=${changes[$cur]}
  rand 7; fault=$r
  rand 2; kill=$r
  fault_env=() moved_away= immutable= watcher= desc=
  case $fault in
    0) desc="no fault" ;;
    1|2) codes=(28 16 13 30); rand 4; code=${codes[$r]}; rand "$n"; at=$((r + 1))
       fault_env=("TARVELO_FAULT_FAIL=$at:$code"); desc="change $at fails with errno $code" ;;
    3) changing "$to"; src=$rel/v$to/$path moved_away=$runs/vanished
       rand 2
       if ((r)); then mv "$src" "$moved_away"; desc="source $src gone before the run"
       else rand $((whole_ms + 1)); delay=$(printf '%d.%03d' $((r / 1000)) $((r % 1000)))
         (sleep "$delay"; mv "$src" "$moved_away") & watcher=$!
         desc="source $src gone after ${delay}s"
       fi ;;
    4) rand 4; pick=$r  # the file that becomes a folder or the reverse, a changing file or its folder
       if ((pick == 0)); then target=$app/plugins; [[ -d $target ]] && target=$app/extras
       else changing "$cur"; target=$app/$path; ((pick == 1)) && target=$(dirname "$target"); fi
       chattr +i "$target" && immutable=$target; desc="immutable $target" ;;
    5) if ((mounted)); then
         read -r avail bsize < <(stat -f -c '%a %S' "$disk")
         # Up to twice what staging a quarter of the files in pages of their own and the
         # list twice over needs, so that the disk fills at every stage or not at all.
         rand $(( (files / 4 * 4096 + 2 * $(stat -c %s "$lists/v$to.json")) * 2 )); free=$r
         fallocate -l $((avail * bsize - free > 0 ? avail * bsize - free : 1)) "$disk/fill/filler"
         desc="disk full, $free bytes free"
       else desc="no fault (no tmpfs for a full disk)"; fi ;;
    6) changing "$cur"; chmod 0444 "$app/$path"; desc="read-only $app/$path" ;;
  esac
  if ((kill)); then
    rand $((n + n / 10 + 1)); after=$((r + 1))
    env "${fault_env[@]}" TARVELO_FAULT_AFTER=$after "$cli" update "$app" --list "$lists/v$to.json" \
      --from "$rel/v$to" --quiet >"$runs/out" 2>"$runs/err"
    status=$?
    desc="$desc; stopped after change $after"
  else
    rand $((whole_ms + 1)); delay=$(printf '%d.%03d' $((r / 1000)) $((r % 1000)))
    env "${fault_env[@]}" "$cli" update "$app" --list "$lists/v$to.json" --from "$rel/v$to" --quiet \
      >"$runs/out" 2>"$runs/err" &
    pid=$!
    sleep "$delay"
    kill -KILL $pid 2>/dev/null
    wait $pid 2>/dev/null
    status=$?
    desc="$desc; SIGKILL after ${delay}s"
  fi
  [[ -n "$watcher" ]] && wait "$watcher"
  [[ -n "$moved_away" && -e "$moved_away" ]] && mv "$moved_away" "$src"
  [[ -n "$immutable" ]] && { chattr -i "$immutable"; immutable=; }
  rm -f "$disk/fill/filler"
  kinds=("no fault" "a failing change" "a failing change" "a vanished source" "an immutable file or folder" \
    "a full disk" "a read-only file")
  key="${kinds[$fault]}, $( ((kill)) && echo stopped || echo SIGKILL), exit $status"
  tally[$key]=$(( ${tally[$key]:-0} + 1 ))

  failure=
  case $status in 0|1|$fault_exit|137) ;; *) failure="the faulted run exited $status: $(head -c 400 "$runs/err")" ;; esac
  # Recover alone (a list that cannot be read: recovery comes first) or with a whole run.
  rand 2
  if [[ -z "$failure" ]] && ((r)); then
    "$cli" update "$app" --list "$runs/no such list.json" --quiet >/dev/null 2>"$runs/recover-err"
    [[ $? == 2 ]] || failure="recovery alone did not end as a refused list: $(head -c 400 "$runs/recover-err")"
    how=recovered
  elif [[ -z "$failure" ]]; then
    update_to "$to" >/dev/null 2>"$runs/recover-err" || failure="the run after it failed: $(head -c 400 "$runs/recover-err")"
    how=finished
  fi
  if [[ -z "$failure" ]]; then
    held=$(holds $((round % ${SOAK_EXTRA_EVERY:-10} == 0 || round == rounds)))
    if [[ $held != 1 && $held != 2 ]]; then failure="the client holds neither release ($held)"
    elif [[ $how == finished && $held != "$to" ]]; then failure="a whole run left v$held, not v$to"
    elif [[ -e "$app/.tarvelo/journal" ]]; then failure="a journal is left"
    elif [[ $(checksum) != "$pristine" ]]; then failure="the tree beside the client or its user folder changed"
    fi
  fi
  if [[ -n "$failure" ]]; then
    keep=1
    ((mounted)) && cp -a "$app" "$work/failed-app"
    say "round $round (seed $seed, v$cur -> v$to; $desc): $failure"
    say "the faulted run exited $status; its stderr: $(head -c 400 "$runs/err")"
    say "kept in $work$( ((mounted)) && echo " (the client as it failed: $work/failed-app)")"
    exit 1
  fi
  if ((held == cur)); then ended_old=$((ended_old + 1)); else ended_new=$((ended_new + 1)); fi
  cur=$held
  if ((round % 100 == 0)); then
    say "round $round: $ended_old old, $ended_new new, $(echo "scale=1; ($(date +%s.%N) - $loop_start) * 1000 / $round" | bc) ms a round"
  fi
done
loop=$(echo "$(date +%s.%N) - $loop_start" | bc)
say "$rounds rounds over $files files (seed $seed): $ended_old ended as the old release, $ended_new as the new"
say "$(printf '%.1f' "$loop") s in all, $(echo "scale=1; $loop * 1000 / $rounds" | bc) ms a round"
for key in "${!tally[@]}"; do echo "  $key: ${tally[$key]}"; done | sort >&2
