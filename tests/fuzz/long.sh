#!/usr/bin/env bash
# Fuzzes every reader for HOURS hours of wall-clock time each (fractions allowed, e.g.
# 0.5), with libFuzzer's -fork on every core, then minimises what was found, together
# with the corpus kept in the tree, back into tests/fuzz/corpus/<target>/ with -merge=1:
# the hand-written seeds stay as they are, and inputs named by their SHA-1 are whatever
# the merge needs to keep every edge covered. Run by hand, not by CI; commit the corpus after.
#   tests/fuzz/long.sh HOURS
#   FUZZ_TARGETS   space-separated subset (default: the readers tests/fuzz/CMakeLists.txt names)
#   FUZZ_JOBS      processes per target (default: every core)
#   FUZZ_BUILD_DIR build folder (default build/fuzz)
#   FUZZ_NICE      niceness of the fuzzers (default 10; 19 leaves the cores to other work)
# Findings go on: each lands in <build>/fuzz-long/<target>/findings/ and the script
# exits 1 at the end. The figures per target (executions, coverage, corpus, findings) are
# printed and kept in <build>/fuzz-long/summary.txt.
set -euo pipefail
cd "$(dirname "$0")/../.."

if (($# != 1)) || ! [[ "$1" =~ ^[0-9]*\.?[0-9]+$ ]]; then
  echo "usage: tests/fuzz/long.sh HOURS   (per target, e.g. 0.5)" >&2
  exit 2
fi
seconds="$(awk -v hours="$1" 'BEGIN { printf "%d", hours * 3600 }')"
build="${FUZZ_BUILD_DIR:-build/fuzz}"
jobs="${FUZZ_JOBS:-$(nproc)}"
niceness="${FUZZ_NICE:-10}"

cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" --target fuzz_targets -j "$jobs"
targets="${FUZZ_TARGETS:-$(cat "$build/tests/fuzz/readers.txt")}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
# The same limits as run.sh, so what the corpus keeps also runs there.
limits=(-timeout=10 -rss_limit_mb=2048 -max_len=8192)

out="$build/fuzz-long"
mkdir -p "$out"
summary="$out/summary.txt"
printf '%-22s %12s %7s %7s %8s %8s %9s %9s  %s\n' target executions cov ft seconds cpu-s "corpus" "kept" findings |
  tee "$summary"

found=()
for target in $targets; do
  program="$build/tests/fuzz/fuzz_$target"
  kept="tests/fuzz/corpus/$target"
  work="$out/$target"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/findings" "$kept"
  printf '\n==> fuzz %s for %ss on %s processes\n' "$target" "$seconds" "$jobs" >&2

  # Crashes, hangs and memory blow-ups are saved and the run goes on. The processor
  # time (user + system, every fork) is what the run cost, whatever else shared the cores.
  TIMEFORMAT='%U %S'
  { time nice -n "$niceness" "$program" "$work/corpus" "$kept" -fork="$jobs" -max_total_time="$seconds" \
    "${limits[@]}" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -artifact_prefix="$work/findings/" \
    >"$work/fuzz.log" 2>&1 || true; } 2>"$work/cpu.txt"
  cpu="$(awk '{ printf "%d", $1 + $2 }' "$work/cpu.txt")"
  # Fork mode's progress lines: "#EXECUTIONS: cov: N ft: N corp: N exec/s: N ... time: Ns".
  last="$(grep -E '^#[0-9]+: cov: ' "$work/fuzz.log" | tail -n 1 || true)"
  executions="$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$last")"
  cov="$(sed -E 's/.* cov: ([0-9]+).*/\1/' <<<"$last")"
  ft="$(sed -E 's/.* ft: ([0-9]+).*/\1/' <<<"$last")"
  elapsed="$(sed -E 's/.* time: ([0-9]+)s.*/\1/' <<<"$last")"

  # The minimised corpus: the hand-written seeds first, then whatever covers an edge
  # they do not. Without -use_counters=0 the merge would also keep an input for every
  # new hit count of an edge, several times as many files.
  merged="$work/merged"
  mkdir -p "$merged"
  find "$kept" -maxdepth 1 -type f -regextype posix-extended ! -regex '.*/[0-9a-f]{40}' -exec cp {} "$merged/" \;
  nice -n "$niceness" "$program" -merge=1 -use_counters=0 "${limits[@]}" "$merged" "$kept" "$work/corpus" \
    >"$work/merge.log" 2>&1
  rm -rf "$kept"
  mv "$merged" "$kept"

  findings=()
  for finding in "$work/findings"/*; do
    [[ -e "$finding" ]] && findings+=("$(basename "$finding")")
  done
  ((${#findings[@]})) && found+=("$target")
  printf '%-22s %12s %7s %7s %8s %8s %9s %9s  %s\n' "$target" "${executions:-?}" "${cov:-?}" "${ft:-?}" \
    "${elapsed:-?}" "$cpu" \
    "$(find "$work/corpus" -type f | wc -l)" "$(find "$kept" -type f | wc -l)" "${findings[*]:-none}" | tee -a "$summary"
done

echo "corpus: the fuzzer's own (this run) and kept (minimised into $PWD/tests/fuzz/corpus)" | tee -a "$summary"
if ((${#found[@]})); then
  echo "fuzzing found problems in: ${found[*]} (inputs under $out/<target>/findings/)" >&2
  exit 1
fi
