#!/usr/bin/env bash
# The updater's suites as 32-bit code inside a 2 GiB address space, the most a 32-bit
# Windows process has: each suite in a qemu-i386 of its own under `ulimit -v`, the guest
# given 1.5 GiB of it (-R; qemu reserves 4 GiB by default) and qemu the rest.
# Two things of qemu's own, not of the suites, would fill the limit in a long run:
# - its glibc gives each thread a malloc arena of 64 MiB of address space, and each
#   guest thread is a host thread: a few digest workers reach the limit (one arena, set
#   for qemu only, not for the guest);
# - qemu 7.2 keeps about 15 KiB of heap for every guest thread that has ended, and the
#   suites together start tens of thousands: one process per suite starts afresh.
# Usage: update_suites_2gib.sh QEMU TESTS
set -uo pipefail
qemu="$1"
tests="$2"
limit_kib=2097152
reserve=0x60000000
suites="$("$qemu" -cpu max "$tests" --gtest_list_tests |
  sed -n 's/^\([A-Za-z0-9_]*\)\.$/\1/p' |
  grep -E 'Update|Switch|Journal|Recover|Durable|Staging|Adopt|FileFolder')"
if [ -z "$suites" ]; then
  echo "no update suite found in $tests" >&2
  exit 1
fi

run_suite() {
  (ulimit -v "$limit_kib"
   MALLOC_ARENA_MAX=1 exec "$qemu" -cpu max -R "$reserve" -U MALLOC_ARENA_MAX "$tests" --gtest_filter="$1.*" \
     --gtest_brief=1)
}

failed=0
for suite in $suites; do
  if ! out="$(run_suite "$suite" 2>&1)"; then
    echo "$out"
    echo "FAILED: $suite, as 32-bit code in ${limit_kib} KiB of address space" >&2
    failed=1
  else
    echo "passed: $suite"
  fi
done
exit "$failed"
