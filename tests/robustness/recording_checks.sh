# Sourced by the recording tests (not run): what a whole recording is on disk.

u32() { od -An -t u4 -j "$2" -N 4 "$1" | tr -d ' '; }

# Exactly one WAV and one VGM of one name in the folder, nothing else (hidden files included);
# the WAV's sizes are its file's, the VGM's end offset is its size and its sample count the
# WAV's frames, to the sample they round their ends to. Sets wav_frames.
check_whole() { # what, folder
  local what=$1 folder=$2 names wav vgm wav_bytes vgm_bytes samples
  names=$(ls -A "$folder" | tr '\n' ' ')
  wav=$(find "$folder" -name 'bouncetron-*.wav')
  vgm=${wav%.wav}.vgm
  [[ -n "$wav" && "$names" == "$(basename "$vgm") $(basename "$wav") " ]] ||
    x_fail "$what: the music folder holds '$names', not one WAV and its VGM"
  wav_bytes=$(stat -c %s "$wav")
  vgm_bytes=$(stat -c %s "$vgm")
  ((wav_bytes > 44 && (wav_bytes - 44) % 4 == 0)) || x_fail "$what: a WAV of $wav_bytes bytes"
  [[ "$(u32 "$wav" 4) $(u32 "$wav" 40)" == "$((wav_bytes - 8)) $((wav_bytes - 44))" ]] ||
    x_fail "$what: the WAV's header says $(u32 "$wav" 4) and $(u32 "$wav" 40) for $wav_bytes bytes"
  [[ "$(head -c 4 "$vgm")" == "Vgm " && "$(u32 "$vgm" 4)" == $((vgm_bytes - 4)) ]] ||
    x_fail "$what: the VGM's end offset is $(u32 "$vgm" 4) in $vgm_bytes bytes"
  wav_frames=$(((wav_bytes - 44) / 4))
  samples=$(u32 "$vgm" 24)
  ((samples - wav_frames <= 1 && wav_frames - samples <= 1)) ||
    x_fail "$what: the VGM holds $samples samples, the WAV $wav_frames frames"
}
