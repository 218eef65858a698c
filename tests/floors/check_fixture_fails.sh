#!/usr/bin/env bash
# The portable-header check run on a small tree that breaks each of its rules once: it must
# fail and name exactly those files.
# Usage: check_fixture_fails.sh CXX
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
fixture="$here/fixture"
manifest="$(mktemp)"
trap 'rm -f "$manifest"' EXIT
printf 'low\t%s\tlow\t%s\n' "$fixture/low" "$fixture/low" >"$manifest"
printf 'high\t%s\thigh\t%s;%s\n' "$fixture/high" "$fixture/high" "$fixture/low" >>"$manifest"

out="$(bash "$here/check_portable_headers.sh" "$1" "$manifest")"
status=$?
echo "$out"
fail() { echo "FAILED: $*" >&2; exit 1; }
((status == 1)) || fail "the check exited with $status, not 1"
for expected in "low: low/uses_windows.h includes a Windows header" "low: low/uses_windows.cpp includes a Windows header" \
  "low: low/needs_string.h does not compile on its own" "low: low/reaches_up.h does not compile on its own" \
  "files that include each other in a loop:" "low/loop_a.h" "low/loop_b.h"; do
  grep -qF "$expected" <<<"$out" || fail "not reported: $expected"
done
for clean in low/alone.h low/pair_win.h high/top.h; do
  grep -qF ": $clean " <<<"$out" && fail "reported though it keeps the rules: $clean"
done
grep -qF "portable headers compiled on their own: 7" <<<"$out" || fail "not every portable header of the fixture was compiled"
echo "the check found each broken rule of the fixture"
