// The bouncetron program: the game in an SDL2 window, its sound on the audio device when
// there is one, its text screen on the terminal it was started from. The options only set
// up the window and the sound around the game.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/window/audio/audio_out.h"
#include "hosts/window/audio/player_sound.h"
#include "hosts/window/display/display.h"
#include "hosts/window/environment.h"
#include "hosts/window/input/key_bindings.h"
#include "hosts/window/input/controllers.h"
#include "hosts/window/net/match_playback.h"
#include "hosts/window/net/match_recording.h"
#include "hosts/window/net/net_guest.h"
#include "hosts/window/net/net_host.h"
#include "hosts/window/net/net_play.h"
#include "hosts/window/player/game_pause.h"
#include "hosts/window/player/player_options.h"
#include "hosts/window/player/recording.h"
#include "hosts/window/player/settings_file.h"
#include "hosts/window/player/settings_keeping.h"
#include "hosts/window/player/spare_cpu.h"
#include "hosts/window/window_host.h"
#include "net/join_code.h"
#include "net/transport.h"
#include "shell/program.h"

namespace {

// The settings file's bindings and the keeping of the window keys' changes, once the
// options are known; every fault the file has is one line here, and the game goes on.
void StartSettings(const SettingsFile& file, const std::vector<std::string>& optionFaults,
                   const PlayerOptions& options) {
  std::vector<std::string> faults = optionFaults;
  if (options.resetSettings) {
    std::string error;
    if (!ForgetSettingsFile(file.path, error)) {
      std::fprintf(stderr, "bouncetron: %s\n", error.c_str());
    }
    SettingsFile fresh;
    fresh.path = file.path;
    BindKeys(fresh);
    StartSettingsKeeping(fresh, options, !error.empty());
    return;
  }
  const std::vector<std::string> keyFaults = BindKeys(file);
  faults.insert(faults.end(), keyFaults.begin(), keyFaults.end());
  SortFaultsByLine(faults, file.path);
  for (const std::string& fault : faults) std::fprintf(stderr, "bouncetron: %s\n", fault.c_str());
  // A file the game could not read at all is no more written over than a faulty one.
  StartSettingsKeeping(file, options, !faults.empty());
}

}  // namespace

int main(int argc, char** argv) {
  PlayerOptions options;
  const SettingsFile file = ReadSettingsFile(SettingsFilePath(LookUpEnvironment));
  std::vector<std::string> faults = file.faults;
  const OptionsResult parsed =
      ParsePlayerOptions(argc, argv, LookUpEnvironment, options, file.settings, file.path, &faults);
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
                               options.windowHeight, options.integerScaling, options.filter});
  SetSoundVolume(options.volumePercent);
  SetSoundMuted(options.muted);
  SetPauseOnFocusLoss(options.pauseOnFocusLoss);
  StartSettings(file, faults, options);
  SetCpuSparing(options.spareCpu);

  std::string error;
  if (!StartWindowHost(error)) {
    std::fprintf(stderr, "bouncetron: %s\n", error.c_str());
    return 1;
  }
  // Before the player can start a new one, whose name a leftover's might otherwise take.
  FinishLeftoverRecordings();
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
  ServeSettingsKeeping(true);
  StopAudioOutput();
  StopWindowHost();
  return status;
}
