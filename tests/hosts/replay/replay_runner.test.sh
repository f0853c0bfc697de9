#!/bin/bash
# The replay runner's own promises: a script that runs out prints "script ended" and exits 0;
# the register log has one "SECONDS REG VALUE" line per write, in time order; the same script
# with the same options gives byte-identical outputs; the text screen goes to standard output;
# the clock carries the music on across midnight; bad scripts and options exit with status 2.
set -euo pipefail
replay="$BOUNCETRON_BINARY_DIR/tools/replay/bouncetron-replay"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "$*"; exit 1; }

# The main menu, then the speed screen, whose ball and music run until the script ends.
cat >speed.script <<'SCRIPT'
wait 0.5
snap menu.png
key Down
key Down
key Down
key Down
key Enter
wait 3
snap speed.png
SCRIPT

for run in first second; do
  mkdir "$run"
  status=0
  (cd "$run" && "$replay" --data "$BOUNCETRON_DATA_DIR" --registers registers.txt --wav music.wav \
    ../speed.script >stdout.txt) || status=$?
  [[ $status -eq 0 ]] || fail "$run run: exit status $status when the script ran out"
done
[[ $(cat first/stdout.txt) == "script ended" ]] || fail "the script ran out without 'script ended' alone on stdout"
for file in stdout.txt registers.txt music.wav menu.png speed.png; do
  [[ -s first/$file ]] || fail "no $file written"
  cmp -s first/$file second/$file || fail "$file differs between two runs of the same script"
done
[[ $(identify -format '%w x %h' first/speed.png) == "320 x 200" ]] || fail "a snap is not 320 x 200"

log=first/registers.txt
bad_lines=$(grep -cvE '^[0-9]+\.[0-9]{6} [0-9a-f]{2} [0-9a-f]{2}$' "$log" || true)
[[ $bad_lines -eq 0 ]] || fail "$bad_lines register lines are not 'SECONDS REG VALUE': $(grep -vE '^[0-9]+\.[0-9]{6} [0-9a-f]{2} [0-9a-f]{2}$' "$log" | head -1)"
awk 'NR > 1 && $1 + 0 < previous { exit 1 } { previous = $1 + 0 }' "$log" ||
  fail "the register log runs back in time"
# The start-up resets the chip before anything else reaches it: register 01 first.
[[ $(head -1 "$log" | cut -d' ' -f2-) == "01 00" ]] || fail "the log does not open with the chip reset"
# The speed screen plays its song: key-on writes through its three seconds.
late_key_ons=$(awk '$2 ~ /^b[0-8]$/ && $1 > 2.0' "$log" | wc -l)
((late_key_ons > 0)) || fail "no key-on or key-off writes while the speed screen played"

# A song started a second before midnight plays on past it: its notes still end and begin.
mkdir midnight
(cd midnight && "$replay" --data "$BOUNCETRON_DATA_DIR" --start-time 86398.5 \
  --registers registers.txt ../speed.script >stdout.txt)
after_midnight=$(awk '$2 ~ /^b[0-8]$/ && $1 > 2.0' midnight/registers.txt | wc -l)
((after_midnight > 0)) || fail "the music stopped at midnight"

# The text screen is standard output: the font message, then the key ends the program.
mkdir nofont
printf 'wait 0.2\nkey x\nwait 1\n' >key.script
status=0
"$replay" --data nofont key.script >nofont.txt || status=$?
[[ $status -eq 0 ]] || fail "missing font: exit status $status"
[[ $(cat nofont.txt) == "Font Data File not located, cannot run Bouncetron." ]] ||
  fail "missing font: stdout was '$(cat nofont.txt)'"

# Bad scripts and options: status 2, and the message says what is wrong.
printf 'wait 1\nkey Hyper\n' >bad.script
cases=(
  "bad.script|line 2: unknown key"
  "--start-time 86400 key.script|--start-time"
  "--frames 3 key.script|unknown or incomplete option"
  "key.script bad.script|only one script"
)
for case in "${cases[@]}"; do
  read -ra args <<<"${case%%|*}"
  message=${case#*|}
  status=0
  "$replay" --data nofont "${args[@]}" >/dev/null 2>errors.txt || status=$?
  [[ $status -eq 2 ]] || fail "'${args[*]}': exit status $status, not 2"
  grep -qF -- "$message" errors.txt || fail "'${args[*]}': no '$message' in: $(cat errors.txt)"
done
echo "replay runner test passed"
