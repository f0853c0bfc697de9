#!/bin/bash
# A recording going in the real window while the program is ended every way that lets it run
# code: the close button, SIGTERM, SIGINT, SIGHUP, the display lost, and a file-size limit
# reached (which ends the recording, or refuses a screenshot, not the game). Each leaves a WAV and a VGM whose headers
# describe what they hold, and nothing hidden. A SIGKILL leaves part files, which the next
# start finishes under the recording's names, saying so in one line.
set -euo pipefail
source "$BOUNCETRON_SOURCE_DIR/tests/e2e/x_session.sh"
x_session_start

source "$BOUNCETRON_SOURCE_DIR/tests/robustness/recording_checks.sh"
game_said() { grep -v 'disk i/o audio driver\|Writing to file' "$x_work/game.err" || true; }

# A recording of the speed screen's music, which plays there, for about a second and a half.
start_recording() { # name, VAR=VALUE...
  rm -rf "$x_work/home"
  mkdir -p "$x_work/home"
  x_game_start "$@" HOME="$x_work/home" XDG_CONFIG_HOME="$x_work/home/.config"
  x_game_window_wait
  to_speed
  x_keys shift+F12
  tunes="$x_work/home/Music/Bouncetron"
  local deadline=$((SECONDS + 10))
  until [[ "$(x_title)" == *"recording to"* ]]; do
    ((SECONDS < deadline)) || x_fail "$1: the recording did not start: $(x_title)"
    sleep 0.1
  done
}

lose_display() { xkill -id "$x_game_window" >/dev/null; }
# way, what stops the game, its status, what it says (a finished recording says nothing)
stops=(
  "close x_stop_close 0 "
  "SIGTERM x_stop_sigterm 0 "
  "SIGINT kill_with_INT 130 "
  "SIGHUP kill_with_HUP 129 "
  "display-lost lose_display 1 bouncetron: lost the connection to the display"
)
kill_with_INT() { kill -INT "$x_game_pid"; }
kill_with_HUP() { kill -HUP "$x_game_pid"; }
for row in "${stops[@]}"; do
  read -r way stop status line <<<"$row"
  start_recording "$way"
  sleep 1.5
  "$stop"
  x_game_wait_exit 5
  [[ "$x_exit_status" == "$status" ]] || x_fail "$way: ended with '$x_exit_status', not $status: $(game_said)"
  [[ "$(game_said)" == "$line" ]] || x_fail "$way: the game said '$(game_said)', not '$line'"
  check_whole "$way" "$tunes"
  x_note "$way: status $x_exit_status, a whole WAV of $wav_frames frames and its VGM, nothing hidden"
done

# A file-size limit of 256 KiB, a second and a half of the WAV: the recording ends with what
# fitted, one line gives the system's reason, and the game goes on to item 7. (No disk audio:
# its file would reach the limit too.) Then a screenshot under a smaller one.
start_recording fsize SDL_AUDIODRIVER=dummy
prlimit --pid "$x_game_pid" --fsize=262144
deadline=$((SECONDS + 20))
until [[ -n "$(game_said)" ]]; do
  ((SECONDS < deadline)) || x_fail "file-size limit: no line after 20 s"
  sleep 0.1
done
said=$(game_said)
[[ "$said" == "bouncetron: the recording stopped at 0:01: $tunes/bouncetron-"*".wav: File too large; what was recorded until then is kept" ]] ||
  x_fail "file-size limit: the game said: $said"
# A screenshot under a limit below a PNG's palette alone: refused with the reason, nothing left.
prlimit --pid "$x_game_pid" --fsize=512
x_keys F12
deadline=$((SECONDS + 10))
until (($(game_said | wc -l) > 1)); do
  ((SECONDS < deadline)) || x_fail "file-size limit: no line for the screenshot"
  sleep 0.1
done
shot=$(game_said | tail -1)
[[ "$shot" == "bouncetron: no screenshot: cannot write $x_work/home/Pictures/Bouncetron/bouncetron-"*".png: File too large" ]] ||
  x_fail "file-size limit: the screenshot's line: $shot"
[[ -z "$(ls -A "$x_work/home/Pictures/Bouncetron")" ]] || x_fail "file-size limit: a screenshot left files"
x_keys Escape
to_menu
x_keys Up Return
x_game_wait_exit 10
[[ "$x_exit_status" == 0 ]] || x_fail "file-size limit: item 7 ended with '$x_exit_status', not 0"
check_whole "file-size limit" "$tunes"
(($(game_said | wc -l) == 2)) || x_fail "file-size limit: more than the two lines: $(game_said)"
x_note "file-size limit: '$said', a whole WAV of $wav_frames frames; '$shot', nothing left; the game on to item 7 (status 0)"

# SIGKILL: the part files stay; the next start finishes them and says so.
start_recording sigkill
sleep 1.5
kill -KILL "$x_game_pid"
x_game_wait_exit 5
left=$(ls -A "$tunes" | tr '\n' ' ')
[[ "$left" == .bouncetron-*.vgm.part\ .bouncetron-*.wav.part\ bouncetron-*.vgm\ bouncetron-*.wav\  ]] ||
  x_fail "SIGKILL left '$left'"
x_game_start restart HOME="$x_work/home" XDG_CONFIG_HOME="$x_work/home/.config"
x_game_window_wait
said=$(game_said)
[[ "$said" == "bouncetron: finished a recording cut short (0:0"?") into ~/Music/Bouncetron/bouncetron-"*".wav and .vgm" ]] ||
  x_fail "the start after a SIGKILL said: $said"
check_whole "SIGKILL, then a start" "$tunes"
x_stop_close
x_game_wait_exit 5
x_note "SIGKILL left $left; the next start: '$said', a whole WAV of $wav_frames frames"
echo PASS
