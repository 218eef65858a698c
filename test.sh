#!/usr/bin/env bash
# Installs what is missing, builds every preset and runs every suite: natively, under
# the sanitizers, as 32-bit code under qemu-i386, the Windows binaries under Wine, and a
# short fuzzing pass, and the release build under 32-bit Wine in an emulated guest
# (TARVELO_GUEST=0 leaves that out).
set -euo pipefail
cd "$(dirname "$0")"
started=$(date +%s)

./scripts/deps.sh

jobs="$(nproc)"
export WINEPREFIX="${WINEPREFIX:-$PWD/build/wine-prefix}"
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)

# Each step says how long the run has taken so far, so a slow step shows in CI's log.
step() { printf '\n==> [%d min] %s\n' "$((($(date +%s) - started) / 60))" "$*"; }

# The guest the release build runs in (a Debian root with 32-bit Wine, one emulated boot
# to make its Wine prefix) is made once per machine, and its run takes minutes of
# emulation: both go on in the background, each in a process group of its own that an
# early end of this script stops, while the other suites run.
background=()
trap 'for group in "${background[@]}"; do kill -TERM -- "-$group" 2>/dev/null || true; done' EXIT
in_background() { # VAR LOG COMMAND...: VAR becomes the job's process (and group) number
  setsid "${@:3}" >"$2" 2>&1 </dev/null &
  background+=("$!")
  printf -v "$1" %s "$!"
}
guest=${TARVELO_GUEST:-1}
mkdir -p build
if [[ $guest == 1 ]]; then
  # The minimal root the guest and the package check both start from, made first.
  "${sudo_cmd[@]}" ./scripts/minbase-root.sh >/dev/null
  step "the 32-bit guest: made in the background (build/guest-image.log)"
  in_background guest_image build/guest-image.log "${sudo_cmd[@]}" ./scripts/guest-image.sh
fi

for preset in native asan win64 win32; do
  step "build $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

step "tests: native"
ctest --preset native -j "$jobs" -LE '^guest$'

step "tests: native core on the scalar MD5 path"
TARVELO_MD5=scalar ctest --preset native -R '^core$'

# The win32 build's programs under 32-bit Wine in the guest, held against the native CLI:
# the last ctest of the native build, so no other one shares its folder meanwhile.
if [[ $guest == 1 ]]; then
  step "the 32-bit guest: waiting until it is made"
  guest_image_status=0
  wait "$guest_image" || guest_image_status=$?
  tail -n 5 build/guest-image.log
  echo "guest image: status $guest_image_status"
  step "tests: the release build in the 32-bit guest, in the background (build/guest-test.log)"
  # --verbose: the entry's own lines, which say how long the image, the boot and the run
  # took, go to the log also when it passes.
  in_background guest_test build/guest-test.log \
    "${sudo_cmd[@]}" ctest --preset native -L '^guest$' --verbose
else
  step "tests: the release build in the 32-bit guest LEFT OUT (TARVELO_GUEST=$guest)"
fi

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

if [[ $guest == 1 ]]; then
  step "tests: the release build in the 32-bit guest (started in the background)"
  guest_status=0
  wait "$guest_test" || guest_status=$?
  cat build/guest-test.log
  ((guest_status == 0)) || { echo "the release build in the 32-bit guest failed (status $guest_status)" >&2; exit 1; }
fi

step "all suites passed"
