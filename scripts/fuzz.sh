#!/bin/bash
# Builds the libFuzzer targets (the song loader, the font loader, the font source parser, the
# replay script parser, the song compiler end to end, the network packet readers and the
# match file reader) with clang, AddressSanitizer and UndefinedBehaviorSanitizer, and runs
# them all at once, each for a bounded time (default 30 s; FUZZ_SECONDS overrides), from the
# seed corpus in fuzz/corpus. Fails on any crash, leak or sanitizer report.
# FUZZ_BUILD_ONLY=1 builds them and stops, so that the build can go ahead of the run.
#
# A long run: FUZZ_SECONDS=1500 FUZZ_FORKS=4 FUZZ_BUILD=build-fuzz-long scripts/fuzz.sh runs
# each target in four processes at once, keeps going past a crash (saving it in
# FUZZ_BUILD/faults-NAME, and failing at the end) and keeps the grown corpus in
# FUZZ_BUILD/corpus-NAME.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${FUZZ_SECONDS:-30}
forks=${FUZZ_FORKS:-0}
build=$root/${FUZZ_BUILD:-build-fuzz}
# Line tables are all a report needs; -O1 compiles in half the time of -O2 and finds as much.
CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DBOUNCETRON_FUZZ=ON \
  -DBOUNCETRON_SANITIZE=ON -DBOUNCETRON_TESTS=OFF -DBOUNCETRON_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target song_loader_fuzz font_fuzz font_source_fuzz \
  replay_script_fuzz song_source_fuzz net_packet_fuzz match_file_fuzz
[[ "${FUZZ_BUILD_ONLY:-}" != 1 ]] || exit 0

# One target for the set time: target:corpus:longest input. Its log is FUZZ_BUILD/NAME.log.
fuzz_one() {
  local name=${1%%:*} kind=${1#*:} longest=${1##*:}
  kind=${kind%%:*}
  local corpus faults=$build/ parallel=()
  if ((forks > 0)); then
    corpus=$build/corpus-$kind
    faults=$build/faults-$kind/
    mkdir -p "$corpus"
    rm -rf "$faults"
    mkdir -p "$faults"
    parallel=(-fork="$forks" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  else
    corpus=$(mktemp -d "${TMPDIR:-/tmp}/bouncetron-fuzz-$kind.XXXXXX")
  fi
  cp fuzz/corpus/"$kind"/* "$corpus"/
  local status=0
  # Absolute paths only: the font target works in a scratch folder of its own.
  (cd "$build" && "$build/fuzz/$name" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len="$longest" -print_final_stats=1 \
    -artifact_prefix="$faults" "${parallel[@]}" "$corpus") >"$build/$name.log" 2>&1 || status=1
  ((forks > 0)) || rm -rf "$corpus"
  if ((forks > 0)) && [[ -n "$(ls -A "$faults")" ]]; then
    ls -l "$faults" >>"$build/$name.log"
    status=1
  fi
  return "$status"
}

# The longest inputs: a font a little past its 10,368-byte record; sources and scripts long
# enough for a few glyphs or a short tour of the screens; song sources as long as the
# game's (some 14 KB); packets and match files long enough for a few hundred register
# writes or records.
targets=(song_loader_fuzz:song:8192 font_fuzz:font:12000 font_source_fuzz:font-source:4096
  replay_script_fuzz:replay-script:4096 song_source_fuzz:song-source:16384
  net_packet_fuzz:net-packet:4096 match_file_fuzz:match-file:8192)
echo "fuzzing ${#targets[@]} targets at once for $seconds s"
pids=()
for target in "${targets[@]}"; do
  fuzz_one "$target" &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  name=${targets[$i]%%:*}
  if wait "${pids[$i]}"; then
    echo "$name: $(grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$build/$name.log" |
      tr -s ' \n' ' ')"
    ((forks == 0)) || grep '^#[0-9]*: cov' "$build/$name.log" | tail -1
  else
    tail -50 "$build/$name.log"
    echo "$name found a fault"
    failed=1
  fi
done
exit "$failed"
