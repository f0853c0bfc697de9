#!/bin/bash
# The font preview draws the game's screens itself; here the real game, run headless, snaps
# the same screens and every pixel must agree, so the sheet shows what the player will see.
set -euo pipefail
font_tool="$BOUNCETRON_BINARY_DIR/tools/font/bouncetron-font"
replay="$BOUNCETRON_BINARY_DIR/tools/replay/bouncetron-replay"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

cat >screens.script <<'SCRIPT'
wait 0.5
snap menu.png
key Down
key Down
key Enter
wait 0.3
snap soundtrack.png
key Escape
wait 0.3
key Down
key Down
key Down
key Enter
wait 0.3
snap difficulty.png
key Enter
wait 0.3
key Down
key Down
key Down
key Down
key Down
key Enter
wait 0.3
snap reading.png
key Enter
wait 0.3
key Down
key Enter
wait 0.2
type Marguerite
key Enter
type Jody Q
key Enter
wait 0.2
key Y
wait 0.2
snap controls2.png
SCRIPT

cat >one_player.script <<'SCRIPT'
wait 0.5
key Enter
wait 0.2
type Marguerite
key Enter
wait 0.2
key y
wait 0.2
snap controls1.png
SCRIPT

"$replay" --data "$BOUNCETRON_DATA_DIR" screens.script >screens.out
"$replay" --data "$BOUNCETRON_DATA_DIR" one_player.script >one_player.out
"$font_tool" preview "$BOUNCETRON_DATA_DIR/basefont.dat" -o sheet.png

# Tile n of the sheet: four 320 x 200 screens a row, 4-pixel gaps around each.
failed=0
for entry in menu:2 difficulty:3 soundtrack:4 controls1:8 controls2:9 reading:10; do
  name=${entry%%:*}
  tile=${entry##*:}
  left=$((4 + (tile % 4) * 324))
  top=$((4 + (tile / 4) * 204))
  convert sheet.png -crop "320x200+$left+$top" +repage "tile_$name.png"
  differing=$(compare -metric AE "$name.png" "tile_$name.png" null: 2>&1 || true)
  if [[ "$differing" != "0" ]]; then
    echo "$name: the preview differs from the game in $differing pixels"
    failed=1
  fi
done
exit $failed
