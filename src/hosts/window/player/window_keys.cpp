// The window's own keys: pause, mute, volume, screenshot and recording, each announced in the
// window's title.
#include "hosts/window/player/window_keys.h"

#include <string>
#include <vector>

#include "hosts/window/audio/player_sound.h"
#include "hosts/window/display/display.h"
#include "hosts/window/input/key_queue.h"
#include "hosts/window/player/figures.h"
#include "hosts/window/net/net_host.h"
#include "hosts/window/player/game_pause.h"
#include "hosts/window/player/recording.h"
#include "hosts/window/player/screenshots.h"
#include "hosts/window/player/window_status.h"

namespace {

std::string VolumeText() {
  return "volume " + std::to_string(SoundVolume()) + " %";
}

void TogglePause() {
  SetPaused(PauseReason::Key, !PausedBy(PauseReason::Key));
  // A game asleep in a key wait comes round to the pause at once.
  WakeKeyWaiter();
}

void ShowHelp(bool shown) {
  SetPaused(PauseReason::Help, shown);
  WakeKeyWaiter();
  // The game sends no new frames while paused: the help goes on (and off) the last one.
  RedrawDisplay();
}

}  // namespace

bool HelpShowing() {
  return PausedBy(PauseReason::Help);
}

void HideHelp() {
  if (HelpShowing()) ShowHelp(false);
}

void RunWindowKey(KeyDownMeaning meaning, const HandedFrame* lastFrame) {
  switch (meaning) {
    case KeyDownMeaning::TogglePause:
      TogglePause();
      break;
    case KeyDownMeaning::ToggleMute:
      SetSoundMuted(!SoundMuted());
      AnnounceInTitle(SoundMuted() ? "muted" : "sound on, " + VolumeText());
      break;
    case KeyDownMeaning::VolumeDown:
    case KeyDownMeaning::VolumeUp:
      // Turning the volume is asking to hear it.
      SetSoundMuted(false);
      StepSoundVolume(meaning == KeyDownMeaning::VolumeUp ? 1 : -1);
      AnnounceInTitle(VolumeText());
      break;
    case KeyDownMeaning::ToggleFullscreen:
      ToggleDisplayFullscreen();
      break;
    case KeyDownMeaning::Screenshot: {
      if (lastFrame == nullptr) break;
      std::vector<uint8_t> shown;
      int width = 0;
      int height = 0;
      if (!ReadShownPicture(shown, width, height)) shown.clear();
      TakeScreenshot(*lastFrame, shown, width, height);
      break;
    }
    case KeyDownMeaning::ToggleRecording:
      ToggleRecording();
      break;
    case KeyDownMeaning::ToggleHelp:
      ShowHelp(!HelpShowing());
      break;
    case KeyDownMeaning::ToggleFigures:
      ToggleFigures();
      RedrawDisplay();
      break;
    case KeyDownMeaning::CycleFilter:
      AnnounceInTitle(std::string("filter ") + CycleDisplayFilter());
      break;
    case KeyDownMeaning::ToggleMatchRecording:
      StartMatchRecordingKey();
      break;
    case KeyDownMeaning::Key:
    case KeyDownMeaning::Nothing:
      break;
  }
}

void WindowFocusChanged(bool gained) {
  if (!gained && !PauseOnFocusLoss()) return;
  SetPaused(PauseReason::FocusLost, !gained);
  if (!gained) WakeKeyWaiter();
}

bool GameTakesKeys() {
  return !GamePaused();
}
