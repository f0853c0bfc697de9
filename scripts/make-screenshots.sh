#!/bin/bash
# Takes the software-centre screenshots with the headless replay's snaps: the main menu, a
# rally against the computer and the soundtrack screen, each 320 x 200 blown up to 1600 x
# 1200 in whole blocks (5 x 6 pixels, the 4:3 of the game's screen).
#
#   bash scripts/make-screenshots.sh [BUILD_DIR [OUT_DIR]]   (default: build, packaging/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
out=${2:-packaging/screenshots}
replay=$build/tools/replay/bouncetron-replay
[[ -x "$replay" ]] || { echo "no $replay: build first" >&2; exit 1; }
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/bouncetron-screenshots.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A fifth of a second into the first rally the ball is on its way to the computer's paddle.
cat >"$work/script.txt" <<SCRIPT
wait 1
snap $work/main-menu.png
key Enter
wait 0.5
type Ann
key Enter
wait 0.5
key n
wait 1
key Space
wait 0.2
snap $work/rally.png
key Escape
wait 1
key Down
key Down
key Enter
wait 1
key Down
wait 1
snap $work/soundtrack.png
key Escape
wait 1
key Up
key Enter
wait 1
SCRIPT
"$replay" --data "$build/data" "$work/script.txt" >/dev/null
for shot in main-menu rally soundtrack; do
  convert "$work/$shot.png" -sample '1600x1200!' -strip "$out/$shot.png"
done
