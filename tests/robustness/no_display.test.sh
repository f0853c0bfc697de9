#!/bin/bash
# With no display to open a window on, the game says so in one line on stderr and ends with
# status 1, at once, without touching its data folder.
set -euo pipefail
game="$BOUNCETRON_BINARY_DIR/bouncetron"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
listing() { (cd "$BOUNCETRON_DATA_DIR" && find . -type f -exec sha256sum {} + | sort); }
before=$(listing)

# name | environment changes
cases=(
  "nothing set|-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"
  "a display nobody serves|-u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:4321"
  "an empty display name|-u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="
)
for entry in "${cases[@]}"; do
  name=${entry%%|*}
  read -r -a changes <<<"${entry#*|}"
  status=0
  (cd "$BOUNCETRON_DATA_DIR" && timeout 30 env "${changes[@]}" "$game" </dev/null \
    >"$work/out" 2>"$work/err") || status=$?
  [[ $status -eq 1 ]] || fail "$name: exit status $status, not 1"
  lines=$(wc -l <"$work/err")
  [[ $lines -eq 1 ]] || { cat "$work/err" >&2; fail "$name: $lines lines on stderr, not one"; }
  grep -q '^bouncetron: .*display' "$work/err" || fail "$name: the line does not speak of the display: $(cat "$work/err")"
  [[ ! -s "$work/out" ]] || fail "$name: wrote to stdout: $(head -c 200 "$work/out")"
  echo "-- $name: $(cat "$work/err")"
done
[[ "$before" == "$(listing)" ]] || fail "the data folder changed"
echo PASS
