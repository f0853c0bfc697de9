#!/bin/bash
# Whole two-player matches through the real replay runner, keys arriving twice a second:
# answered "N" the match end leaves the program with status 0; answered "Y" it goes back to
# the main menu, which then leaves through item 7.
set -euo pipefail
replay="$BOUNCETRON_BINARY_DIR/tools/replay/bouncetron-replay"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Menu item 2, both names left empty, no controls; then one answer key a second, with snaps
# every 50 ms between keys (kept in a ring of 20 files), so that the newest snap shows the
# screen that waited for the last key.
write_script() {  # answer key, file, snaps (yes/no)
  {
    echo "wait 0.3"; echo "key Down"; echo "key Enter"; echo "wait 0.1"
    echo "key Enter"; echo "key Enter"; echo "key n"
    for second in $(seq 1 60); do
      if [[ $3 == yes ]]; then
        for i in $(seq -w 0 19); do echo "wait 0.05"; echo "snap s$i.png"; done
      else
        echo "wait 1"
      fi
      echo "key $1"
    done
  } >"$2"
}

is_magenta() { awk -F'[(),]' '/^[0-9]/ { if ($3 > 0 && $3 == $5 && $4 == 0) found = 1 } END { exit !found }'; }
band() { convert "$1" -crop "320x$3+0+$2" +repage -depth 8 txt:-; }

# "N" ends the program from the match end.
write_script n n.script yes
status=0
"$replay" --data "$BOUNCETRON_DATA_DIR" n.script >n.out || status=$?
[[ $status -eq 0 ]] || { echo "exit status $status"; exit 1; }
if grep -q "script ended" n.out; then echo "the match never ended the program"; exit 1; fi
last=$(ls -t s*.png | head -1)
# The last snap shows the question: "Play Again?  (Y/N) " in the magenta ramp at y 90.
band "$last" 90 9 | is_magenta || { echo "$last does not show the play-again question"; exit 1; }
# ... and no court: the top court line is gone.
if band "$last" 10 1 | grep -q '#FF0000\|(252,0,0)'; then echo "$last still shows the court"; exit 1; fi
rm -f s*.png

# "Y" goes back to the menu; the menu then leaves through item 7.
write_script y y.script no
{ echo "wait 1"; echo "snap menu.png"; echo "key Up"; echo "key Enter"; echo "wait 1"; } >>y.script
status=0
"$replay" --data "$BOUNCETRON_DATA_DIR" y.script >y.out || status=$?
[[ $status -eq 0 ]] || { echo "exit status $status"; exit 1; }
if grep -q "script ended" y.out; then echo "item 7 did not end the program after the match"; exit 1; fi
convert menu.png -crop 320x9+0+95 +repage -unique-colors -depth 8 txt:- | grep -q '#CBCB00' ||
  { echo "the menu is not back with item 1 highlighted"; exit 1; }
