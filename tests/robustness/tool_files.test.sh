#!/bin/bash
# The tools' files under hostile conditions: an output that is an input (by its own name, a
# symbolic link or a hard link; for the replay its script and the game's data files) or two
# outputs that are one file are refused with status 2 and the input left alone; inputs that
# are no regular file, or far too large, are refused with the reason and at once; outputs
# that cannot be written (a full device, a file-size limit, a pipe nobody reads, a link
# loop) fail with status 1, the path and the reason, leave what was there before unchanged
# and nothing of their own behind; a link to nothing yet is written through.
set -euo pipefail
bin=$BOUNCETRON_BINARY_DIR
zvr=$bin/tools/zvr/bouncetron-zvr
font=$bin/tools/font/bouncetron-font
replay=$bin/tools/replay/bouncetron-replay
embed=$bin/bouncetron-textfont-embed
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

cp "$BOUNCETRON_SOURCE_DIR/tests/tools/zvr/fixtures/two_voices.song" a.song
cp "$BOUNCETRON_SOURCE_DIR/data/font/glyphs.txt" glyphs.txt
cp "$BOUNCETRON_SOURCE_DIR/data/font/textfont.txt" text.txt
cp "$BOUNCETRON_DATA_DIR/basefont.dat" basefont.dat
"$zvr" compile a.song -o song.zvr
cp song.zvr song.vgm
printf 'wait 0.2\n' >S
printf 'wait 0.2\nsnap snapping\n' >snapping
printf 'wait 0.2\nsnap d/sonata.zvr\n' >snap-data
mkdir d
cp "$BOUNCETRON_DATA_DIR"/{basefont.dat,mking.zvr,sonata.zvr,groovy.zvr} d/
ln d/groovy.zvr hard.zvr
ln -s a.song link.song
ln a.song hard.song
mkdir folder
mkfifo pipe
truncate -s 17M big
# Links to the full device stand in for it: a tool that removes a failed output then takes
# the link, never the device.
for name in full.zvr full.wav full.vgm full.dat full.txt full.png full.log full.cpp; do
  ln -s /dev/full "$name"
done

# Runs a tool with a time limit and checks its status and a piece of its message.
# expect STATUS MESSAGE COMMAND...   (a COMMAND of "sh -c ..." for a redirected output)
# The limit is short where a tool that read an endless input would fill the memory.
seconds=60
expect() {
  local status=$1 message=$2
  shift 2
  local got=0
  timeout "$seconds" "$@" >stdout.txt 2>stderr.txt </dev/null || got=$?
  [[ $got -eq $status ]] || fail "'$*': status $got, not $status: $(head -3 stderr.txt)"
  [[ -z $message ]] || grep -qF -- "$message" stderr.txt || fail "'$*': no '$message' in: $(head -3 stderr.txt)"
}

# 1. An output that is an input: status 2, and the input byte for byte as it was.
refusals=(
  "a.song|$zvr compile a.song -o a.song"
  "a.song|$zvr compile a.song -o link.song"
  "a.song|$zvr compile hard.song -o a.song"
  "song.vgm|$zvr render song.vgm -o song.vgm --seconds 0.5"
  "glyphs.txt|$font compile glyphs.txt -o glyphs.txt"
  "basefont.dat|$font dump basefont.dat -o basefont.dat"
  "basefont.dat|$font preview basefont.dat -o basefont.dat"
  "text.txt|$embed text.txt -o text.txt"
  "S|$replay --data $BOUNCETRON_DATA_DIR --registers S S"
  "S|$replay --data $BOUNCETRON_DATA_DIR --wav S S"
  "snapping|$replay --data $BOUNCETRON_DATA_DIR snapping"
  "d/basefont.dat|$replay --data d --registers d/basefont.dat S"
  "d/mking.zvr|$replay --data d --wav d/mking.zvr S"
  "d/groovy.zvr|$replay --data d --wav hard.zvr S"
  "d/sonata.zvr|$replay --data d snap-data"
)
for case in "${refusals[@]}"; do
  input=${case%%|*}
  read -ra command <<<"${case#*|}"
  before=$(sha256sum <"$input")
  expect 2 "is the input" "${command[@]}"
  [[ $(sha256sum <"$input") == "$before" ]] || fail "'${command[*]}' changed its input $input"
done

# Two outputs of one run that are one file: status 2 before the run, and neither written.
collisions=(
  "$replay --data d --registers same.out --wav ./same.out S"
  "$replay --data d --registers same.out --wav same-link.out S"
  "$replay --data d --wav same.out snap-same"
)
ln -s same.out same-link.out
printf 'wait 0.2\nsnap same.out\n' >snap-same
for case in "${collisions[@]}"; do
  read -ra command <<<"$case"
  expect 2 "is the same file as" "${command[@]}"
  [[ ! -e same.out ]] || fail "'$case' wrote an output"
done

# 2. Odd inputs: refused with what they are, at once (an endless one is never read to its
# end). The replay's script is its argument, so a bad one is status 2 there.
odd_inputs=(
  "folder|is a directory, not a regular file"
  "/dev/zero|is a character device, not a regular file"
  "pipe|is a named pipe, not a regular file"
  "big|larger than 16 MiB"
)
seconds=5
for odd in "${odd_inputs[@]}"; do
  input=${odd%%|*}
  reason=${odd#*|}
  reading=(
    "1|$zvr compile $input -o out.zvr"
    "1|$zvr dump $input"
    "1|$font compile $input -o out.dat"
    "1|$font dump $input"
    "1|$font preview $input -o out.png"
    "1|$embed $input -o out.cpp"
    "2|$replay --data $BOUNCETRON_DATA_DIR $input"
  )
  # The song loader reads what it needs of a large file, as the game does; anything that is
  # no file at all it refuses.
  [[ $input == big ]] || reading+=("1|$zvr check $input" "1|$zvr trace $input --calls 5")
  for case in "${reading[@]}"; do
    read -ra command <<<"${case#*|}"
    expect "${case%%|*}" "$input: $reason" "${command[@]}"
  done
done
seconds=60
ls out.* 2>/dev/null && fail "a refused input left an output"

# 3. Outputs that cannot be written: status 1, the path and the system's reason.
full="No space left on device"
failures=(
  "full.zvr: $full|$zvr compile a.song -o full.zvr"
  "full.wav: $full|$zvr render song.zvr -o full.wav --seconds 0.5"
  "full.vgm: $full|$zvr render song.zvr -o full.vgm --seconds 0.5"
  "standard output|sh -c \"$zvr\"' dump song.zvr >/dev/full'"
  "full.dat: $full|$font compile glyphs.txt -o full.dat"
  "full.txt: $full|$font dump basefont.dat -o full.txt"
  "standard output|sh -c \"$font\"' dump basefont.dat >/dev/full'"
  "full.png: $full|$font preview basefont.dat -o full.png"
  "full.cpp: $full|$embed text.txt -o full.cpp"
  "full.log: $full|$replay --data $BOUNCETRON_DATA_DIR --registers full.log S"
  "full.wav: $full|$replay --data $BOUNCETRON_DATA_DIR --wav full.wav S"
  "standard output|sh -c \"$replay\"' --data \"$BOUNCETRON_DATA_DIR\" S >/dev/full'"
)
for case in "${failures[@]}"; do
  eval "command=(${case#*|})"
  expect 1 "${case%%|*}" "${command[@]}"
done
printf 'wait 0.2\nsnap full.png\nwait 0.2\nsnap after.png\n' >snaps
expect 1 "full.png: $full" "$replay" --data "$BOUNCETRON_DATA_DIR" snaps
[[ -s after.png ]] || fail "a failed snap stopped the run"
[[ -c /dev/full ]] || fail "/dev/full is no longer a device"

# A file-size limit cuts each write short part way: every tool takes it as a failed write
# (it ignores the signal itself, so the run here does not), what stood there before stays
# whole, and no temporary file is left beside it. An OUT.part of the user's own is not
# touched.
cp "$BOUNCETRON_SOURCE_DIR/data/songs/mking.song" mking.song
cp "$BOUNCETRON_DATA_DIR/mking.zvr" mking.zvr
for name in old.zvr old.wav old.vgm old.dat old.txt old.png old.cpp old.log; do
  printf 'before\n' >"$name"
done
printf 'mine\n' >old.wav.part
printf 'wait 2\n' >long
printf 'wait 0.5\nsnap old.png\nwait 0.2\n' >snap-old
limited=(
  "old.zvr|$zvr compile mking.song -o old.zvr"
  "old.wav|$zvr render song.zvr -o old.wav --seconds 2"
  "old.vgm|$zvr render mking.zvr -o old.vgm"
  "old.dat|$font compile glyphs.txt -o old.dat"
  "old.txt|$font dump basefont.dat -o old.txt"
  "old.png|$font preview basefont.dat -o old.png --scale 4"
  "old.cpp|$embed text.txt -o old.cpp"
  "old.log|$replay --data $BOUNCETRON_DATA_DIR --registers old.log long"
  "old.wav|$replay --data $BOUNCETRON_DATA_DIR --wav old.wav long"
  "old.png|$replay --data $BOUNCETRON_DATA_DIR snap-old"
)
for case in "${limited[@]}"; do
  output=${case%%|*}
  listing=$(ls -A)
  status=0
  (
    ulimit -f 4
    exec ${case#*|}
  ) >/dev/null 2>stderr.txt || status=$?
  [[ $status -eq 1 ]] || fail "'${case#*|}' at a 4 KiB limit: status $status"
  grep -qF "$output: File too large" stderr.txt || fail "'${case#*|}': $(cat stderr.txt)"
  [[ $(cat "$output") == before ]] || fail "'${case#*|}' spoilt the $output that was there"
  [[ $(ls -A) == "$listing" ]] || fail "'${case#*|}' left files: $(ls -A)"
done
[[ $(cat old.wav.part) == mine ]] || fail "the user's old.wav.part was written over"

# 4. An output that is a named pipe nobody reads is refused at once (the time limit fails the
# test should a tool wait for a reader); a link to nothing yet stays a link, and the file is
# made where it leads; a link loop is refused with the system's reason.
seconds=10
writers=(
  "out.zvr|$zvr compile a.song -o out.zvr"
  "out.wav|$zvr render song.zvr -o out.wav --seconds 0.5"
  "out.vgm|$zvr render song.zvr -o out.vgm --seconds 0.5"
  "out.dat|$font compile glyphs.txt -o out.dat"
  "out.txt|$font dump basefont.dat -o out.txt"
  "out.png|$font preview basefont.dat -o out.png"
  "out.cpp|$embed text.txt -o out.cpp"
  "out.log|$replay --data d --registers out.log S"
  "out.wav|$replay --data d --wav out.wav S"
  "out.png|$replay --data d snap-out"
)
printf 'wait 0.2\nsnap out.png\n' >snap-out
mkdir made
for case in "${writers[@]}"; do
  output=${case%%|*}
  read -ra command <<<"${case#*|}"
  mkfifo "$output"
  expect 1 "$output: is a named pipe that nobody reads" "${command[@]}"
  rm "$output"
  ln -s "made/$output" "$output"
  expect 0 "" "${command[@]}"
  [[ -L $output && -s made/$output ]] || fail "'${case#*|}' did not write through a link to nothing"
  rm "$output" "made/$output"
  ln -s "$output.loop" "$output"
  ln -s "$output" "$output.loop"
  expect 1 "$output: Too many levels of symbolic links" "${command[@]}"
  [[ -L $output && -L $output.loop ]] || fail "'${case#*|}' replaced a link of a loop"
  rm "$output" "$output.loop"
done
# A pipe with a reader is written as a file would be.
mkfifo read.zvr
timeout 10 cat read.zvr >from-pipe.zvr &
expect 0 "" "$zvr" compile a.song -o read.zvr
wait $! || fail "the pipe's reader did not get to the end"
cmp -s from-pipe.zvr song.zvr || fail "a pipe with a reader got other bytes than a file"
seconds=60

# 5. A run at an absurdly small interval is refused at once instead of running for hours.
expect 1 "more than the 100000000 a run may make" \
  "$zvr" render song.zvr -o long.wav --seconds 3600 --interval 0.000001
[[ ! -e long.wav ]] || fail "a refused render left long.wav"
# 6. Hostile song sources: a few hundred bytes of nested repeats over a line of notes, one
# line of 240,000 notes repeated, 14 MB of bars. Each is refused as it is read, naming the
# limit it passes, within 100 MiB of address space (where the build's sanitizers, which
# reserve terabytes of it, allow a limit). Before, they peaked at 1.9 GB, 150 MB and 510 MB.
header=$(sed -n '/^tempo/,/^voice 1/p' a.song)
notes() { awk -v n="$1" 'BEGIN { for (i = 0; i < n; ++i) printf "A2/32 " }'; }
line=$(notes 80)
printf '%s\nrepeat 300\nrepeat 999\nbar\n  1: %s\nend\nend\n' "$header" "$line" >deep.song
line=$(notes 240000)
printf '%s\nrepeat 4\nbar\n  1: %s\nend\n' "$header" "$line" >line.song
{
  printf '%s\n' "$header"
  awk 'BEGIN { for (i = 0; i < 500000; ++i) print "bar\n  1: A2/4 A2/4 A2/4 A2/4" }'
} >huge.song
hostile=(
  "deep.song|the song writes out more than 100000 bars and lines"
  "line.song|a line of more than 100000 words"
  "huge.song|the song writes out more than 100000 notes, rests and steps"
)
limit=unlimited
grep -q __asan_init "$zvr" || limit=102400
for case in "${hostile[@]}"; do
  source=${case%%|*}
  status=0
  (
    ulimit -v "$limit"
    exec "$zvr" compile "$source" -o hostile.zvr
  ) >/dev/null 2>stderr.txt || status=$?
  [[ $status -eq 1 ]] || fail "compile $source: status $status: $(head -3 stderr.txt)"
  grep -qF "$source:" stderr.txt && grep -qF "${case#*|}" stderr.txt ||
    fail "compile $source: $(head -3 stderr.txt)"
done
[[ ! -e hostile.zvr ]] || fail "a refused source left an output"
echo "tool files test passed"
