#!/usr/bin/env bash
# Installs what is missing, builds every preset and runs every suite: natively, under
# the sanitizers, the Windows binaries under Wine, and a short fuzzing pass.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/deps.sh

jobs="$(nproc)"
export WINEPREFIX="${WINEPREFIX:-$PWD/build/wine-prefix}"

step() { printf '\n==> %s\n' "$*"; }

for preset in native asan win64 win32; do
  step "build $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

step "tests: native"
ctest --preset native -j "$jobs"

step "tests: native core on the scalar MD5 path"
TARVELO_MD5=scalar ctest --preset native -R '^core$'

step "tests: AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --preset asan -j "$jobs"

step "tests: Windows under Wine"
ctest --preset win64

step "fuzzing (FUZZ_SECONDS=${FUZZ_SECONDS:-20} per target)"
./tests/fuzz/run.sh

step "all suites passed"
