#!/bin/bash
# The command line of the game and its tools: --help and --version answer on stdout with
# status 0; a bad option or value, or a bad setting in the environment, is named in a
# message on stderr and ends the game with status 2 at once, before any window is sought.
set -euo pipefail
game="$BOUNCETRON_BINARY_DIR/bouncetron"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# name | what the message names | environment changes, then the arguments (after --)
cases=(
  "an unknown option|unknown option '--bogus'|-- --bogus"
  "a value missing|--volume needs a value|-- --volume"
  "a volume out of range|--volume takes|-- --volume 101"
  "a scale of 0|--window-scale takes|-- --window-scale 0"
  "a window too small|at least 320x240|-- --window-size 100x100"
  "an emulation the game lacks|nuked or mame|-- --fm-core opl3"
  "an argument|unexpected argument 'mking.zvr'|-- mking.zvr"
  "a bad variable|BOUNCETRON_VOLUME takes|BOUNCETRON_VOLUME=loud --"
  "a bad switch variable|BOUNCETRON_FULLSCREEN takes|BOUNCETRON_FULLSCREEN=sometimes --"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name saying rest <<<"$entry"
  read -r -a words <<<"$rest"
  changes=()
  while [[ "${words[0]}" != -- ]]; do changes+=("${words[0]}"); words=("${words[@]:1}"); done
  words=("${words[@]:1}")
  status=0
  # No display at all: a bad option is refused before the window is looked for.
  timeout 10 env -u DISPLAY -u WAYLAND_DISPLAY "${changes[@]}" "$game" "${words[@]}" \
    >"$work/out" 2>"$work/err" </dev/null || status=$?
  [[ $status -eq 2 ]] || fail "$name: status $status, not 2 ($(cat "$work/err"))"
  head -1 "$work/err" | grep -qF "bouncetron: " || fail "$name: the message does not name the game: $(cat "$work/err")"
  grep -qF -- "$saying" "$work/err" || fail "$name: the message does not say '$saying': $(cat "$work/err")"
  [[ ! -s "$work/out" ]] || fail "$name: wrote to stdout"
  echo "-- $name: $(head -1 "$work/err")"
done

"$game" --help >"$work/help" || fail "--help: status $?"
for option in --help --version --fullscreen --window-scale --window-size --integer-scaling \
  --volume --mute --no-pause-on-focus-loss --fm-core BOUNCETRON_VOLUME; do
  grep -q -- "$option" "$work/help" || fail "--help does not list $option"
done
echo "-- --help lists every option"

for program in bouncetron tools/zvr/bouncetron-zvr tools/font/bouncetron-font; do
  name=$(basename "$program")
  version=$("$BOUNCETRON_BINARY_DIR/$program" --version) || fail "$name --version: status $?"
  [[ "$version" =~ ^$name\ [0-9]+\.[0-9]+ ]] || fail "$name --version said: $version"
  "$BOUNCETRON_BINARY_DIR/$program" --help | grep -q "^usage: $name" || fail "$name --help gives no usage"
  echo "-- $version"
done
echo PASS
