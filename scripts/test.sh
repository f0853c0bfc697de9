#!/bin/bash
# Builds everything and runs the whole test suite three ways: the normal build (with the
# Debian package built and checked), the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a bounded fuzzing run (FUZZ_SECONDS each target, all at
# once). Ends with each stage's time, a line a stage.
#
# The sanitizer and fuzzing builds go ahead while the normal suite runs, and the fuzzers run
# beside the sanitizer suite, all at the lowest priority: they take what the suite leaves of
# the processors (the window tests spend much of their time waiting on the X server and the
# game's menus), and the tests judge time by the game's own clocks, not by the machine's load.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
jobs=$(nproc)
# Every scratch file of the run, the tests' and the fuzzers', goes in one folder of its own,
# gone at the end. Other users must reach into it: one install test runs as nobody.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/bouncetron-test-run.XXXXXX")
chmod 755 "$scratch"
export TMPDIR=$scratch
background=()
finish() {
  local pid
  for pid in "${background[@]}"; do
    pkill -P "$pid" 2>/dev/null || true
    kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap finish EXIT
overlap=${BOUNCETRON_TEST_OVERLAP:-1}
# A few cores: the window tests one at a time, while the other tests use the cores they wait.
window_alone=OFF
((jobs >= 8)) || window_alone=ON

times=()
started=$SECONDS
stage_done() { # name, start
  times+=("$(printf '%-28s %3d:%02d' "$1" $(((SECONDS - $2) / 60)) $(((SECONDS - $2) % 60)))")
}
# Waits for a stage run in the background, showing its output once it is over.
await_stage() { # pid, log
  local status=0
  wait "$1" || status=$?
  cat "$2"
  return "$status"
}

# The sanitizers need line tables only, and -O1 compiles in half the time of -O2 while
# finding as much. Benchmarks and the window benchmark are not run here, so not built.
sanitizer_build() {
  cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DBOUNCETRON_SANITIZE=ON \
    -DBOUNCETRON_BENCH=OFF -DBOUNCETRON_WINDOW_TESTS_ALONE=$window_alone >/dev/null
  cmake --build build-sanitize -j"$jobs"
}

echo "== normal build"
t=$SECONDS
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOUNCETRON_WINDOW_TESTS_ALONE=$window_alone \
  >/dev/null
cmake --build build -j"$jobs"
stage_done "normal build" "$t"

if ((overlap)); then
  nice -n 19 bash -c "$(declare -f sanitizer_build)
    jobs=$jobs window_alone=$window_alone sanitizer_build" \
    >"$scratch/sanitizer-build.log" 2>&1 &
  sanitizer_build_pid=$!
  FUZZ_BUILD_ONLY=1 nice -n 19 bash scripts/fuzz.sh >"$scratch/fuzz-build.log" 2>&1 &
  fuzz_build_pid=$!
  background+=("$sanitizer_build_pid" "$fuzz_build_pid")
  build_started=$SECONDS
fi

echo "== normal suite"
t=$SECONDS
# Only this run builds the Debian package as well (tests/package).
(cd build && BOUNCETRON_PACKAGE_TEST=1 ctest --output-on-failure -j"$jobs" --timeout 900)
stage_done "normal suite" "$t"

echo "== AddressSanitizer and UndefinedBehaviorSanitizer build"
if ((overlap)); then
  await_stage "$sanitizer_build_pid" "$scratch/sanitizer-build.log"
  stage_done "sanitizer build (alongside)" "$build_started"
else
  t=$SECONDS
  sanitizer_build
  stage_done "sanitizer build" "$t"
fi

if ((overlap)); then
  await_stage "$fuzz_build_pid" "$scratch/fuzz-build.log"
  FUZZ_SECONDS=${FUZZ_SECONDS:-30} nice -n 19 bash scripts/fuzz.sh >"$scratch/fuzz.log" 2>&1 &
  fuzz_pid=$!
  background+=("$fuzz_pid")
  fuzz_started=$SECONDS
fi

echo "== AddressSanitizer and UndefinedBehaviorSanitizer suite"
t=$SECONDS
# The window draws straight into X shared memory here, as it does under Xvfb anyway, and no
# GL is loaded, not even to ask what it is: the GL driver behind Xvfb compiles its shaders
# with LLVM, whose code leaves leaks with no frames LeakSanitizer could name. The normal build
# above runs the window test's renderer case on GL. Left out: the scripts that run nothing
# compiled (the dependency installer, the test names' check).
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions="$PWD/../scripts/lsan.supp":print_suppressions=0 \
  SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 \
  ctest --output-on-failure -j"$jobs" --timeout 1800 \
  -E '^(install\.setup_script|suite\.readable_names)$')
stage_done "sanitizer suite" "$t"

echo "== fuzzing"
if ((overlap)); then
  await_stage "$fuzz_pid" "$scratch/fuzz.log"
  stage_done "fuzzing (alongside)" "$fuzz_started"
else
  t=$SECONDS
  FUZZ_SECONDS=${FUZZ_SECONDS:-30} bash scripts/fuzz.sh
  stage_done "fuzzing" "$t"
fi
background=()

stage_done "whole run" "$started"
echo "== times ($jobs cores)"
printf '%s\n' "${times[@]}"
