// SDL's events and the game's requests, dispatched on the main thread.
#include "hosts/window/window_events.h"

#include <SDL2/SDL.h>
#include <unistd.h>

#include <cstdio>

#include "hosts/window/display/display.h"
#include "hosts/window/display/loss.h"
#include "hosts/window/display/pointer.h"
#include "hosts/window/input/controllers.h"
#include "hosts/window/input/key_bindings.h"
#include "hosts/window/input/key_map.h"
#include "hosts/window/input/key_queue.h"
#include "hosts/window/player/game_pause.h"
#include "hosts/window/player/settings_keeping.h"
#include "hosts/window/player/window_keys.h"
#include "hosts/window/player/window_status.h"
#include "hosts/window/stop_signals.h"
#include "hosts/window/terminal.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// After a frame (or a key) the display looks for the next one itself for this long, waking
// every millisecond, so that a running rally never has to wake it; then it sleeps.
constexpr auto lookForFramesFor = std::chrono::milliseconds(50);

uint32_t wakeEventType = 0;

// A printable key the player's bindings took (or moved away) also arrives as text input,
// which is then not the game's either.
bool dropNextText = false;

void OpenWindowOrEnd(LoopState& state) {
  std::string error;
  if (!OpenDisplayWindow(error)) {
    std::fprintf(stderr, "bouncetron: %s\n", error.c_str());
    RestoreTerminal();
    _exit(1);
  }
  ResetPointer();
  // Once a run, as the first window opens: where to learn the window's keys.
  static bool keysHinted = false;
  if (!keysHinted) AnnounceInTitle("F1: keys");
  keysHinted = true;
  NoteWindowOpened();
  WakeThroughSdl(true, wakeEventType);
  WantNextFrame(true);
  WakeKeyWaiter();
  state.lookingSince = SteadyClock::now();
}

void ShowTextBox(const std::string& text) {
  WatchChildDisplayLoss();
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Bouncetron",
                           text.empty() ? " " : text.c_str(), nullptr);
  EndIfChildLostDisplay();
  // Whether the box was closed or could not be shown at all, the wait is over.
  QueueKey("\r");
}

void HandleKeyDown(const SDL_KeyboardEvent& press, LoopState& state) {
  // Escape closes the help as F1 does; the game, held paused under it, never hears of it.
  if (press.keysym.sym == SDLK_ESCAPE && HelpShowing()) {
    HideHelp();
    return;
  }
  KeyDownResult result;
  const bool bound = BoundKeyDown(press.keysym.sym, press.keysym.mod, result);
  if (!bound) result = TranslateKeyDown(press.keysym.sym, press.keysym.mod);
  dropNextText = bound && press.keysym.sym >= SDLK_SPACE && press.keysym.sym < SDLK_DELETE;
  const HandedFrame* shown = state.frameShown ? &state.shownFrame : nullptr;
  switch (result.meaning) {
    case KeyDownMeaning::Key:
      if (GameTakesKeys()) QueueKey(result.key);
      break;
    case KeyDownMeaning::Nothing:
      break;
    case KeyDownMeaning::VolumeDown:
    case KeyDownMeaning::VolumeUp:
      // Held down, the volume keys go on turning.
      RunWindowKey(result.meaning, shown);
      break;
    default:
      if (press.repeat == 0) RunWindowKey(result.meaning, shown);
      break;
  }
}

void HandleEvent(const SDL_Event& event, LoopState& state) {
  NotePointerEvent(event, DisplayIsFullscreen());
  switch (event.type) {
    case SDL_QUIT:
      EndAtOnce();
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) EndAtOnce();
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) WindowFocusChanged(true);
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) WindowFocusChanged(false);
      if (event.window.event == SDL_WINDOWEVENT_RESIZED) {
        NoteWindowResized(event.window.data1, event.window.data2, DisplayIsFullscreen());
      }
      state.redraw = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      state.redraw = true;
      break;
    case SDL_KEYDOWN:
      HandleKeyDown(event.key, state);
      state.lookingSince = SteadyClock::now();  // the game will likely answer with a frame
      break;
    case SDL_TEXTINPUT:
      if (dropNextText) {
        dropNextText = false;
      } else if (GameTakesKeys()) {
        for (const std::string& key : KeysFromTextInput(event.text.text)) QueueKey(key);
      }
      state.lookingSince = SteadyClock::now();
      break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERAXISMOTION:
      HandleControllerEvent(event, state.frameShown ? &state.shownFrame : nullptr);
      state.lookingSince = SteadyClock::now();
      break;
    default:
      break;
  }
}

}  // namespace

void PrepareWindowEvents() {
  wakeEventType = SDL_RegisterEvents(1);
}

// Briefly while frames may be coming, else until an event, a request or a frame signal
// arrives, or the pointer is due to hide or a setting to be written.
void WaitForWindowEvents(LoopState& state) {
  SDL_Event event;
  int got = 0;
  int wakeDueMs = UpdatePointer(DisplayIsFullscreen());
  // A setting waiting to be written wakes the loop as the pointer's hiding does.
  const int settingsDueMs = SettingsDueMs();
  if (settingsDueMs >= 0 && (wakeDueMs < 0 || settingsDueMs < wakeDueMs)) wakeDueMs = settingsDueMs;
  if (SteadyClock::now() - state.lookingSince < lookForFramesFor) {
    got = SDL_WaitEventTimeout(&event, 1);
  } else if (SleepUntilFrameReady()) {
    got = wakeDueMs < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, wakeDueMs);
    StopSleepingForFrames();
    if (got != 0) state.lookingSince = SteadyClock::now();
  }
  while (got != 0) {
    HandleEvent(event, state);
    got = SDL_PollEvent(&event);
  }
}

void HandleRequest(HostRequest request, const std::string& text, LoopState& state) {
  switch (request) {
    case HostRequest::OpenWindow:
      OpenWindowOrEnd(state);
      break;
    case HostRequest::CloseWindow:
      // Without a window nothing could let a pause go.
      ClearPauses();
      state.frameShown = false;
      WakeThroughSdl(false, 0);
      CancelFrameRequest();
      CloseDisplayWindow();
      break;
    case HostRequest::ShowTextBox:
      ShowTextBox(text);
      break;
    case HostRequest::GameEnded:
      state.gameEnded = true;
      break;
  }
}
