#!/bin/bash
# Builds the libFuzzer targets (the song loader, the font loader, the font source parser and
# the replay script parser) with clang, AddressSanitizer and UndefinedBehaviorSanitizer, and
# runs each for a bounded time (default 60 s; FUZZ_SECONDS overrides) from the seed corpus in
# fuzz/corpus. Fails on any crash, leak or sanitizer report.
#
# A long run: FUZZ_SECONDS=1500 FUZZ_FORKS=4 FUZZ_BUILD=build-fuzz-long scripts/fuzz.sh runs
# each target in four processes at once, keeps going past a crash (saving it in
# FUZZ_BUILD/faults-NAME, and failing at the end) and keeps the grown corpus in
# FUZZ_BUILD/corpus-NAME.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${FUZZ_SECONDS:-60}
forks=${FUZZ_FORKS:-0}
build=$root/${FUZZ_BUILD:-build-fuzz}
CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOUNCETRON_FUZZ=ON \
  -DBOUNCETRON_SANITIZE=ON -DBOUNCETRON_TESTS=OFF -DBOUNCETRON_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target song_loader_fuzz font_fuzz font_source_fuzz \
  replay_script_fuzz
# target:corpus:longest input (a font a little past its 10,368-byte record; sources and
# scripts long enough for a few glyphs or a short tour of the screens)
for target in song_loader_fuzz:song:8192 font_fuzz:font:12000 font_source_fuzz:font-source:4096 \
  replay_script_fuzz:replay-script:4096; do
  name=${target%%:*}
  kind=${target#*:}
  kind=${kind%%:*}
  faults=$build/
  if ((forks > 0)); then
    corpus=$build/corpus-$kind
    faults=$build/faults-$kind/
    mkdir -p "$corpus"
    rm -rf "$faults"
    mkdir -p "$faults"
    parallel=(-fork="$forks" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  else
    corpus=$(mktemp -d)
    parallel=()
  fi
  cp fuzz/corpus/"$kind"/* "$corpus"/
  echo "fuzzing $name for $seconds s"
  # Absolute paths only: the font target works in a scratch folder of its own.
  if ! (cd "$build" && "$build/fuzz/$name" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -max_len="${target##*:}" -print_final_stats=1 \
      -artifact_prefix="$faults" "${parallel[@]}" "$corpus") >"$build/$name.log" 2>&1; then
    tail -50 "$build/$name.log"
    ((forks > 0)) || rm -rf "$corpus"
    echo "$name found a fault"
    exit 1
  fi
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$build/$name.log" || true
  ((forks == 0)) || grep '^#[0-9]*: cov' "$build/$name.log" | tail -1
  if ((forks > 0)) && [[ -n "$(ls -A "$faults")" ]]; then
    ls -l "$faults"
    echo "$name found a fault"
    exit 1
  fi
  ((forks > 0)) || rm -rf "$corpus"
done
