#!/bin/bash
# Builds everything and runs the whole test suite three ways: the normal build (with the
# Debian package built and checked), the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a bounded fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
jobs=$(nproc)

echo "== normal build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
# Only this run builds the Debian package as well (tests/package).
(cd build && BOUNCETRON_PACKAGE_TEST=1 ctest --output-on-failure -j"$jobs" --timeout 900)

echo "== AddressSanitizer and UndefinedBehaviorSanitizer build"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOUNCETRON_SANITIZE=ON \
  -DBOUNCETRON_BENCH=OFF >/dev/null
cmake --build build-sanitize -j"$jobs"
# The window runs on SDL's software renderer and the X server's own framebuffer here: the GL
# driver behind Xvfb compiles its shaders with LLVM, whose code leaves leaks with no frames
# LeakSanitizer could name. The normal build above runs the same window tests on GL.
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions="$PWD/../scripts/lsan.supp":print_suppressions=0 \
  SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 \
  ctest --output-on-failure -j"$jobs" --timeout 1800)

echo "== fuzzing"
FUZZ_SECONDS=${FUZZ_SECONDS:-60} bash scripts/fuzz.sh
