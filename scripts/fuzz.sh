#!/bin/bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs each for a bounded time (default 60 s; FUZZ_SECONDS overrides) from the seed corpus
# in fuzz/corpus. Fails on any crash, leak or sanitizer report.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOUNCETRON_FUZZ=ON \
  -DBOUNCETRON_SANITIZE=ON -DBOUNCETRON_TESTS=OFF -DBOUNCETRON_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target song_loader_fuzz font_fuzz
for target in song_loader_fuzz:song font_fuzz:font; do
  name=${target%%:*}
  corpus=$(mktemp -d)
  cp fuzz/corpus/"${target##*:}"/* "$corpus"/
  echo "fuzzing $name for $seconds s"
  if ! build-fuzz/fuzz/"$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 "$corpus" >"build-fuzz/$name.log" 2>&1; then
    tail -50 "build-fuzz/$name.log"
    rm -rf "$corpus"
    echo "$name found a fault"
    exit 1
  fi
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "build-fuzz/$name.log" || true
  rm -rf "$corpus"
done
