#!/bin/bash
# Start-up -> main menu -> arrows -> item 7, through the real replay runner: the snaps show the
# highlight where the keys put it, and the program leaves with status 0 before the script ends.
set -euo pipefail
replay="$BOUNCETRON_BINARY_DIR/tools/replay/bouncetron-replay"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/menu.script" <<'SCRIPT'
wait 0.5
snap menu.png
key Down
wait 0.1
snap down.png
key Up
key Up
wait 0.1
snap item7.png
key Enter
wait 1
SCRIPT
cd "$work"
status=0
"$replay" --data "$BOUNCETRON_DATA_DIR" menu.script >out.txt || status=$?
[[ $status -eq 0 ]] || { echo "exit status $status"; exit 1; }
if grep -q "script ended" out.txt; then echo "item 7 did not end the program"; exit 1; fi

# Colours present in the band of pixel rows of one menu item (the glyphs are 9 rows tall).
band_colours() { convert "$1" -crop "320x9+0+$2" +repage -unique-colors -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | sort -u; }
bright='#CBCB00'  # entry (50, 50, 0) widened to 8 bits
dim='#343400'     # entry (13, 13, 0)
check() {  # file, item row y, expected colour, what
  if ! band_colours "$1" "$2" | grep -qx "$3"; then echo "$1: item at y $2 is not $4"; exit 1; fi
}
check menu.png 95 "$bright" highlighted
check menu.png 110 "$dim" dim
check down.png 95 "$dim" dim
check down.png 110 "$bright" highlighted
check item7.png 185 "$bright" highlighted
check item7.png 95 "$dim" dim
# The title is drawn in the red ramp at the top.
[[ $(band_colours menu.png 2 | wc -l) -gt 3 ]] || { echo "no title"; exit 1; }
