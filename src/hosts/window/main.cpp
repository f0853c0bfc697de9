// The bouncetron program: the game in an SDL2 window, its sound on the audio device when
// there is one, its text screen on the terminal it was started from. The options only set
// up the window and the sound around the game.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hosts/window/audio/audio_out.h"
#include "hosts/window/audio/player_sound.h"
#include "hosts/window/display/display.h"
#include "hosts/window/environment.h"
#include "hosts/window/player/game_pause.h"
#include "hosts/window/player/player_options.h"
#include "hosts/window/player/recording.h"
#include "hosts/window/player/spare_cpu.h"
#include "hosts/window/window_host.h"
#include "shell/program.h"

int main(int argc, char** argv) {
  PlayerOptions options;
  const OptionsResult parsed = ParsePlayerOptions(argc, argv, LookUpEnvironment, options);
  if (parsed.outcome == OptionsOutcome::ShowAndExit) {
    std::fputs(parsed.text.c_str(), stdout);
    return 0;
  }
  if (parsed.outcome == OptionsOutcome::BadUsage) {
    std::fputs(parsed.text.c_str(), stderr);
    return badUsageStatus;
  }
  // The emulator reads its choice from the environment when the sound starts.
  if (!options.fmCore.empty()) setenv("BOUNCETRON_FM_CORE", options.fmCore.c_str(), 1);

  SetDisplayStart(DisplayStart{options.fullscreen, options.windowScale, options.windowWidth,
                               options.windowHeight, options.integerScaling});
  SetSoundVolume(options.volumePercent);
  SetSoundMuted(options.muted);
  SetPauseOnFocusLoss(options.pauseOnFocusLoss);
  SetCpuSparing(options.spareCpu);

  std::string error;
  if (!StartWindowHost(error)) {
    std::fprintf(stderr, "bouncetron: %s\n", error.c_str());
    return 1;
  }
  if (!StartAudioOutput()) {
    std::fputs("bouncetron: no sound device, so the game runs silent\n", stderr);
  }
  const int status = RunWindowHost(RunProgram);
  FinishRecordings();
  StopAudioOutput();
  StopWindowHost();
  return status;
}
