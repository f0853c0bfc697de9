#!/bin/bash
# With no display to open a window on, the game says so in one line on stderr, naming what
# is wrong, and ends with status 1, at once, without touching its data folder.
set -euo pipefail
game="$BOUNCETRON_BINARY_DIR/bouncetron"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
listing() { (cd "$BOUNCETRON_DATA_DIR" && find . -type f -exec sha256sum {} + | sort); }
before=$(listing)

# name | what the line must say is wrong | environment changes
cases=(
  "nothing set|neither DISPLAY nor WAYLAND_DISPLAY names a display|-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"
  "a display nobody serves|DISPLAY is :4321, but no X server answers there|-u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:4321"
  "an empty display name|neither DISPLAY nor WAYLAND_DISPLAY names a display|-u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="
  "a compositor nobody serves|WAYLAND_DISPLAY is bouncetron-none, but no Wayland compositor answers there|-u DISPLAY -u SDL_VIDEODRIVER WAYLAND_DISPLAY=bouncetron-none"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name reason change_text <<<"$entry"
  read -r -a changes <<<"$change_text"
  status=0
  (cd "$BOUNCETRON_DATA_DIR" && timeout 30 env "${changes[@]}" "$game" </dev/null \
    >"$work/out" 2>"$work/err") || status=$?
  [[ $status -eq 1 ]] || fail "$name: exit status $status, not 1"
  lines=$(wc -l <"$work/err")
  [[ $lines -eq 1 ]] || { cat "$work/err" >&2; fail "$name: $lines lines on stderr, not one"; }
  grep -q '^bouncetron: .*display' "$work/err" || fail "$name: the line does not speak of the display: $(cat "$work/err")"
  grep -qF "($reason)" "$work/err" || fail "$name: the line does not say \"$reason\": $(cat "$work/err")"
  [[ ! -s "$work/out" ]] || fail "$name: wrote to stdout: $(head -c 200 "$work/out")"
  echo "-- $name: $(cat "$work/err")"
done
[[ "$before" == "$(listing)" ]] || fail "the data folder changed"
echo PASS
