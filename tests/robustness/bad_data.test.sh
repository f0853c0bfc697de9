#!/bin/bash
# The whole game, headless, over data folders with one file spoilt: songs cut short, with
# impossible channel counts or buffer sizes, or with more notes than their buffer; fonts
# empty, short or too long. Each run visits every screen and leaves with item 7; none may
# crash, hang or write a file. The data folders are made read-only, and checked unchanged.
set -euo pipefail
replay="$BOUNCETRON_BINARY_DIR/tools/replay/bouncetron-replay"
work=$(mktemp -d)
cleanup() { chmod -R u+w "$work" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
[[ -n "${KEEP:-}" ]] && trap - EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Every screen once: the menu, a match (names, controls question, serve, rally, Escape), the
# soundtrack list moved through all three songs, difficulty, speed and the reading page.
cat >"$work/tour.script" <<'SCRIPT'
wait 0.5
snap menu.png
key Enter
type Ann
key Enter
key n
wait 0.5
snap serve.png
key Space
wait 0.05
snap rally.png
key Escape
wait 0.3
key Down
key Down
key Enter
wait 0.5
key Down
wait 0.5
key Down
wait 0.5
snap soundtrack.png
key Enter
wait 0.3
key Down
key Down
key Down
key Enter
wait 0.2
key Down
key Enter
wait 0.2
key Down
key Down
key Down
key Down
key Enter
wait 0.5
key +
wait 0.3
key Enter
wait 0.2
key Up
key Up
key Enter
wait 0.3
snap reading.png
key Space
wait 0.2
key Up
key Enter
wait 1
SCRIPT

# A copy of the data folder with one file replaced (or removed, with no bytes file).
make_folder() { # name, file to spoil, bytes file or "none"
  local folder="$work/$1"
  mkdir -p "$folder"
  cp "$BOUNCETRON_DATA_DIR"/*.dat "$BOUNCETRON_DATA_DIR"/*.zvr "$folder"/
  rm -f "$folder/$2"
  [[ "$3" == none ]] || cp "$3" "$folder/$2"
  chmod -R a-w "$folder"
  echo "$folder"
}
listing() { (cd "$1" && find . -printf '%p %s %m\n' | sort && find . -type f -exec sha256sum {} + | sort); }

# Runs the tour in a folder; sets status and leaves the snaps and output in $work/$name.out/.
run_tour() { # name, folder
  local out="$work/$1.out"
  mkdir -p "$out"
  local before
  before=$(listing "$2")
  status=0
  (cd "$out" && timeout 120 "$replay" --data "$2" "$work/tour.script" >"$out/stdout" 2>"$out/stderr") || status=$?
  [[ "$before" == "$(listing "$2")" ]] || fail "$1: the data folder changed"
}

# The reference: the untouched data.
reference=$(make_folder reference none none)
run_tour reference "$reference"
[[ $status -eq 0 ]] || fail "reference: exit status $status"
! grep -q "script ended" "$work/reference.out/stdout" || fail "reference: item 7 did not end the program"
for snap in menu serve rally soundtrack reading; do
  [[ -s "$work/reference.out/$snap.png" ]] || fail "reference: no $snap snap"
done

# --- spoilt songs: built from the real one
song="$BOUNCETRON_DATA_DIR/mking.zvr"
word() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))"; }
header_with() { # channel count, buffer factor: magic, version 1.0, instruments of zeros
  printf 'Zevrin\x00\x00\x80\x3f'
  word "$1"
  local n=$1
  ((n > 16 || n < 0)) && n=16
  head -c $((16 * n)) /dev/zero
  word "$2"
  for ((i = 0; i < n; ++i)); do word 1; done
}
head -c 20 "$song" >"$work/cut-in-instruments.zvr"
head -c 11 "$song" >"$work/cut-in-count.zvr"
: >"$work/empty.zvr"
header_with 0 8 >"$work/no-channels.zvr"
header_with 10 8 >"$work/ten-channels.zvr"
header_with -1 8 >"$work/minus-one-channels.zvr"
header_with 32767 8 >"$work/huge-channels.zvr"
header_with 2 0 >"$work/buffer-zero.zvr"
header_with 2 -5 >"$work/buffer-negative.zvr"
header_with 9 7000 >"$work/buffer-overflowing.zvr"
{ header_with 1 2; head -c 70000 /dev/urandom; } >"$work/notes-past-buffer.zvr"
{ head -c 400 "$song"; head -c 3000 /dev/urandom; } >"$work/random-notes.zvr"

# --- spoilt fonts
font="$BOUNCETRON_DATA_DIR/basefont.dat"
: >"$work/font-empty.dat"
head -c 1 "$font" >"$work/font-one-byte.dat"
head -c 5000 "$font" >"$work/font-short.dat"
{ cat "$font"; head -c 4000 /dev/urandom; } >"$work/font-long.dat"

same_snap() { cmp -s "$work/reference.out/$2.png" "$work/$1.out/$2.png"; }

# Songs: whatever is wrong with the song, every picture is the one the good data gives, except
# where the music's own timing moves the ball; the program leaves through item 7.
for bad in cut-in-instruments cut-in-count empty no-channels ten-channels minus-one-channels \
  huge-channels buffer-zero buffer-negative buffer-overflowing notes-past-buffer random-notes missing; do
  if [[ $bad == missing ]]; then
    folder=$(make_folder "$bad" mking.zvr none)
  else
    folder=$(make_folder "$bad" mking.zvr "$work/$bad.zvr")
  fi
  run_tour "$bad" "$folder"
  [[ $status -eq 0 ]] || fail "song $bad: exit status $status"
  ! grep -q "script ended" "$work/$bad.out/stdout" || fail "song $bad: item 7 did not end the program"
  for snap in menu serve soundtrack reading; do
    same_snap "$bad" "$snap" || fail "song $bad: the $snap screen differs from the good data's"
  done
  [[ -s "$work/$bad.out/rally.png" ]] || fail "song $bad: no rally"
  echo "-- song $bad: every screen shown, status 0"
done

# Fonts: an empty or one-byte file gives the message and ends at the next key, with status 0
# and no graphics; a short file draws what it holds; a long one is read up to its record's end.
for bad in font-empty font-one-byte; do
  folder=$(make_folder "$bad" basefont.dat "$work/$bad.dat")
  run_tour "$bad" "$folder"
  [[ $status -eq 0 ]] || fail "$bad: exit status $status"
  grep -q "Font Data File not located, cannot run Bouncetron." "$work/$bad.out/stdout" ||
    fail "$bad: no font message"
  ! grep -q "script ended" "$work/$bad.out/stdout" || fail "$bad: the first key did not end the program"
  echo "-- $bad: the font message, status 0"
done
folder=$(make_folder font-short basefont.dat "$work/font-short.dat")
run_tour font-short "$folder"
[[ $status -eq 0 ]] || fail "font-short: exit status $status"
! grep -q "script ended" "$work/font-short.out/stdout" || fail "font-short: item 7 did not end the program"
! same_snap font-short menu || fail "font-short: the menu looks as with the whole font"
echo "-- font-short: the menu drawn with what the file holds, status 0"
folder=$(make_folder font-long basefont.dat "$work/font-long.dat")
run_tour font-long "$folder"
[[ $status -eq 0 ]] || fail "font-long: exit status $status"
for snap in menu serve rally soundtrack reading; do
  same_snap font-long "$snap" || fail "font-long: the $snap screen differs from the good font's"
done
echo "-- font-long: the bytes past the record change nothing, status 0"
echo PASS
