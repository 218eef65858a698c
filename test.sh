#!/usr/bin/env bash
# Installs what is missing, builds every preset and runs every suite: natively, under
# the sanitizers, as 32-bit code under qemu-i386, the Windows binaries under Wine, and a
# short fuzzing pass; with TARVELO_GUEST=1 also the release build under 32-bit Wine in
# an emulated guest.
set -euo pipefail
cd "$(dirname "$0")"
started=$(date +%s)

./scripts/deps.sh

jobs="$(nproc)"
export WINEPREFIX="${WINEPREFIX:-$PWD/build/wine-prefix}"

# Each step says how long the run has taken so far, so a slow step shows in CI's log.
step() { printf '\n==> [%d min] %s\n' "$((($(date +%s) - started) / 60))" "$*"; }

for preset in native asan win64 win32; do
  step "build $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

step "tests: native"
ctest --preset native -j "$jobs" -LE '^guest$'

sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
# The win32 build's programs under 32-bit Wine in an emulated Debian guest: the guest is
# made once per machine (minutes, as root: debootstrap and chroot), then one boot runs
# them all. The boot's run takes about half an hour under emulation, more than a CI run
# can spare: TARVELO_GUEST=1 asks for it.
if [[ ${TARVELO_GUEST:-0} == 1 ]]; then
  step "tests: the release build in a 32-bit guest"
  "${sudo_cmd[@]}" ctest --preset native -L '^guest$' --output-on-failure
fi

step "tests: native core on the scalar MD5 path"
TARVELO_MD5=scalar ctest --preset native -R '^core$'

step "tests: AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --preset asan -j "$jobs"

# The digest, the walk and the cache's stamps run on several threads; the core suite
# drives them all.
step "build tsan (the core suite)"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target tarvelo_tests

step "tests: ThreadSanitizer"
# The million-row load is one thread's work and takes minutes under the sanitizer; the
# signed-list cases need the lists ctest signs first (they run in the native entries).
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 timeout 600 \
  build/tsan/tests/tarvelo_tests --gtest_filter='-LargeFiles.*:HostileInputsLargeTest.*:SignedListCases.*' --gtest_brief=1

# The release build is 32-bit: the core suite again as static 32-bit code, its GiB files
# included, so a size or offset that a 32-bit type cuts fails here.
step "build i386 (the core suite as 32-bit code)"
cmake --preset i386 >/dev/null
cmake --build --preset i386 -j "$jobs"

step "tests: the core suite as 32-bit code under qemu-i386"
ctest --preset i386 -j "$jobs"

step "tests: Windows under Wine"
ctest --preset win64

step "fuzzing (FUZZ_SECONDS=${FUZZ_SECONDS:-20} per target)"
./tests/fuzz/run.sh

# What ships, as a user downloads it: the .deb (lintian, no error) and the win32 zip,
# built twice from fresh clones without the compiler cache and compared byte for byte,
# then SHA256SUMS signed with a throw-away key and checked with minisign. Two cores
# each: only the shipped targets are built.
step "release files: two clean builds compared, lintian, signed SHA256SUMS"
release_started=$(date +%s)
./scripts/reproducible.sh --jobs 2 --out build/release-out
rm -rf build/release-ci && mkdir -p build/release-ci
# The CLI of the first clean build (scripts/reproducible.sh keeps its clones).
release_cli=build/reproducible/a/build/release/tarvelo-cli
TARVELO_PASSWORD="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
export TARVELO_PASSWORD
"$release_cli" keygen build/release-ci/throwaway.key >/dev/null
TARVELO_CLI="$release_cli" TARVELO_RELEASE_KEY=build/release-ci/throwaway.key \
  ./scripts/release.sh --sign-only build/release-out
unset TARVELO_PASSWORD
minisign -Vm build/release-out/SHA256SUMS -p build/release-ci/throwaway.key.pub
echo "release files: $(($(date +%s) - release_started)) s"

# The .deb installed with apt into a minimal Debian (the root is made once per machine)
# and used there; the zip checked as whoever downloads it would.
step "release files as users get them: the .deb in a minimal Debian, the zip's sums"
package_started=$(date +%s)
"${sudo_cmd[@]}" ./scripts/package-check.sh build/release-out build/release-ci/throwaway.key.pub
echo "package check: $(($(date +%s) - package_started)) s"

step "all suites passed"
