#!/usr/bin/env bash
# Builds the fuzz preset and runs every libFuzzer target for FUZZ_SECONDS seconds each
# (20 by default), starting from the corpus kept in corpus/<target>/ (hand-written seeds
# and what long.sh minimised into it). Any finding (a crash,
# a sanitizer report, a failed property, a timeout, running out of memory) fails the
# run; the input that caused it is left in the build folder as crash-*, timeout-* or
# oom-*. New inputs the fuzzer finds go to the build folder, never into the seeds.
#   FUZZ_SECONDS   seconds per target (default 20)
#   FUZZ_TARGETS   space-separated subset, e.g. "xml_list json_document" (default: all,
#                  as tests/fuzz/CMakeLists.txt lists them)
#   FUZZ_BUILD_DIR build folder (default build/fuzz, the preset's own)
#   FUZZ_JOBS      parallel fuzzing processes per target (default 1)
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds="${FUZZ_SECONDS:-20}"
build="${FUZZ_BUILD_DIR:-build/fuzz}"
jobs="${FUZZ_JOBS:-1}"

cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" --target fuzz_targets -j "$(nproc)"
targets="${FUZZ_TARGETS:-$(cat "$build/tests/fuzz/targets.txt")}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

parallel=()
((jobs > 1)) && parallel=(-jobs="$jobs" -workers="$jobs")

failed=()
for target in $targets; do
  work="$build/fuzz-work/$target"
  rm -rf "$work/findings"
  mkdir -p "$work/corpus" "$work/findings"
  printf '\n==> fuzz %s for %ss\n' "$target" "$seconds"
  # -timeout: one input running this long counts as a hang; -rss_limit_mb: as a leak or blow-up.
  if ! "$build/tests/fuzz/fuzz_$target" "$work/corpus" "tests/fuzz/corpus/$target" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
      "${parallel[@]}" \
      -artifact_prefix="$work/findings/" -print_final_stats=1 2>&1 | tail -n 25; then
    failed+=("$target")
  elif compgen -G "$work/findings/*" >/dev/null; then
    failed+=("$target")
  fi
done

if ((${#failed[@]})); then
  echo "fuzzing found problems in: ${failed[*]} (inputs under $build/fuzz-work/<target>/findings/)" >&2
  exit 1
fi
echo "fuzzing: no findings"
