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
#include "hosts/window/input/controllers.h"
#include "hosts/window/net/match_playback.h"
#include "hosts/window/net/match_recording.h"
#include "hosts/window/net/net_guest.h"
#include "hosts/window/net/net_host.h"
#include "hosts/window/net/net_play.h"
#include "hosts/window/player/game_pause.h"
#include "hosts/window/player/player_options.h"
#include "hosts/window/player/recording.h"
#include "hosts/window/window_host.h"
#include "net/join_code.h"
#include "net/transport.h"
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

  std::string error;
  if (!StartWindowHost(error)) {
    std::fprintf(stderr, "bouncetron: %s\n", error.c_str());
    return 1;
  }
  int (*run)() = RunProgram;
  if (options.netGuest) {
    NetGuestStart start;
    SplitNetAddress(options.netAddress, start.host, start.port);
    NormalizeJoinCode(options.netCode, start.code);
    start.role = options.netWatch ? NetRole::Watcher : NetRole::Player;
    SetNetGuestStart(start);
    // The guest's first controller plays the left paddle, as W, X and S do.
    SetFirstControllerSlot(1);
    SetGameRunsHere(false);
    run = RunNetGuest;
  }
  if (!options.playMatch.empty()) {
    SetMatchToPlay(options.playMatch);
    SetGameRunsHere(false);
    run = RunMatchPlayback;
  }
  if (options.netHost &&
      !StartNetHost(options.netPort >= 0 ? static_cast<uint16_t>(options.netPort) : defaultNetPort,
                    error)) {
    std::fprintf(stderr, "bouncetron: %s\n", error.c_str());
    StopWindowHost();
    return 1;
  }
  if (!options.recordMatch.empty()) {
    RecordMatchFrom(options.recordMatch);
    StartNetStream();
  }
  if (!StartAudioOutput()) {
    std::fputs("bouncetron: no sound device, so the game runs silent\n", stderr);
  }
  const int status = RunWindowHost(run);
  StopNetPlay();
  FinishRecordings();
  StopAudioOutput();
  StopWindowHost();
  return status;
}
