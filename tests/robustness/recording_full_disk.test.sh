#!/bin/bash
# A recording on a disk that fills: the music folder on a 320 KiB tmpfs mounted in a mount
# namespace of the game's own, so nothing outside sees it. The recording ends with what fitted
# and one line giving the system's reason, the game goes on to item 7, and what is left is a
# whole WAV and VGM and nothing hidden. Needs root for the mount; skipped otherwise.
set -euo pipefail
if [[ $(id -u) != 0 ]] || ! unshare -m --propagation private true 2>/dev/null; then
  echo "SKIP: a tmpfs of its own needs root and mount namespaces"
  exit 77
fi
source "$BOUNCETRON_SOURCE_DIR/tests/e2e/x_session.sh"
x_session_start

source "$BOUNCETRON_SOURCE_DIR/tests/robustness/recording_checks.sh"
game_said() { grep -v 'disk i/o audio driver\|Writing to file' "$x_work/game.err" || true; }

home="$x_work/home"
kept="$x_work/kept"
mkdir -p "$home/Music" "$kept"
# The tmpfs lives as long as the namespace, so the shell in it copies out what the game left
# before it goes, hidden files and all.
# shellcheck disable=SC2016
in_namespace='mount -t tmpfs -o size=320k tmpfs "$HOME/Music" || exit 99
"$@"
status=$?
cp -a "$HOME/Music/Bouncetron" "$0/"
exit $status'
x_game_start full HOME="$home" unshare -m --propagation private sh -c "$in_namespace" "$kept"
x_game_window_wait
to_speed
x_keys shift+F12
deadline=$((SECONDS + 20))
until [[ -n "$(game_said)" ]]; do
  ((SECONDS < deadline)) || x_fail "no line after 20 s"
  sleep 0.1
done
said=$(game_said)
[[ "$said" == "bouncetron: the recording stopped at 0:0"?": $home/Music/Bouncetron/bouncetron-"*".wav: No space left on device; what was recorded until then is kept" ]] ||
  x_fail "the game said: $said"
x_keys Escape
to_menu
x_keys Up Return
x_game_wait_exit 10
[[ "$x_exit_status" == 0 ]] || x_fail "item 7 ended with '$x_exit_status', not 0"
(($(game_said | wc -l) == 1)) || x_fail "more than one line: $(game_said)"

check_whole "a full disk" "$kept/Bouncetron"
x_note "a full disk: '$said'; a whole WAV of $wav_frames frames and its VGM, nothing hidden; item 7, status 0"
echo PASS
