#!/bin/bash
# Builds everything and runs the whole test suite three ways: the normal build (with the
# Debian package built and checked), the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a bounded fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
jobs=$(nproc)
# Every scratch file of the run, the tests' and the fuzzers', goes in one folder of its own,
# gone at the end. Other users must reach into it: one install test runs as nobody.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/bouncetron-test-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
export TMPDIR=$scratch

echo "== normal build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
# Only this run builds the Debian package as well (tests/package).
(cd build && BOUNCETRON_PACKAGE_TEST=1 ctest --output-on-failure -j"$jobs" --timeout 900)

echo "== AddressSanitizer and UndefinedBehaviorSanitizer build"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOUNCETRON_SANITIZE=ON \
  -DBOUNCETRON_BENCH=OFF >/dev/null
cmake --build build-sanitize -j"$jobs"
# The window draws straight into X shared memory here, as it does under Xvfb anyway, and no
# GL is loaded, not even to ask what it is: the GL driver behind Xvfb compiles its shaders
# with LLVM, whose code leaves leaks with no frames LeakSanitizer could name. The normal build
# above runs the window test's renderer case on GL.
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions="$PWD/../scripts/lsan.supp":print_suppressions=0 \
  SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 \
  ctest --output-on-failure -j"$jobs" --timeout 1800)

echo "== fuzzing"
FUZZ_SECONDS=${FUZZ_SECONDS:-60} bash scripts/fuzz.sh
