// The main thread of the window host: SDL's events, the window's life and its presents,
// while the game runs on a thread of its own and never waits for any of it.
#include "hosts/window/window_host.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "hosts/window/display/display.h"
#include "hosts/window/display/frame_handover.h"
#include "hosts/window/display/gl_probe.h"
#include "hosts/window/display/loss.h"
#include "hosts/window/display/window_icon.h"
#include "hosts/window/host_requests.h"
#include "hosts/window/host_seam.h"
#include "hosts/window/input/controllers.h"
#include "hosts/window/input/key_queue.h"
#include "hosts/window/player/settings_keeping.h"
#include "hosts/window/player/figures.h"
#include "hosts/window/player/window_status.h"
#include "hosts/window/stop_signals.h"
#include "hosts/window/terminal.h"
#include "hosts/window/video_start.h"
#include "hosts/window/window_events.h"

namespace {

// With no window there is nothing to do but wait for the game's requests.
constexpr int noWindowWaitMs = 100;

}  // namespace

bool StartWindowHost(std::string& error) {
  InstallStopSignals();
  // The game's own handlers restore the terminal; SDL's would only post a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Before anything loads GL, in the probe or in the window.
  KeepGlCacheOff();
  // A renderer asked for by name is used without asking GL what it is.
  const char* renderer = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (renderer == nullptr || renderer[0] == '\0') StartGlProbe();
  // Before SDL video starts, so that SDL's own handler passes errors on to these and puts
  // them back, not Xlib's defaults, when it quits.
  InstallDisplayLossHandlers(PrepareForLostDisplay);
  if (!StartVideo(error)) return false;
  PrepareWindowEvents();
  PrepareWindowIcon();
  StartControllers();
  PrepareGameSeam();
  return true;
}

int RunWindowHost(int (*game)()) {
  StartWaker();
  std::atomic<int> status{0};
  std::thread gameThread([game, &status] {
    status.store(game());
    PostHostRequest(HostRequest::GameEnded);
  });
  LoopState state;
  while (!state.gameEnded) {
    if (DisplayWindowIsOpen()) {
      WaitForWindowEvents(state);
    } else {
      WaitForHostRequest(noWindowWaitMs);
    }
    HostRequest request;
    std::string text;
    while (!state.gameEnded && TakeHostRequest(request, text)) HandleRequest(request, text, state);
    if (state.gameEnded) break;
    if (DisplayWindowIsOpen()) ServeWindowStatus();
    ServeSettingsKeeping(false);
    if (DisplayWindowIsOpen()) ServeFigures();
    if (DisplayWindowIsOpen() && TakeHandedFrame(state.shownFrame)) {
      state.frameShown = true;
      ShowFrame(state.shownFrame, state.redraw);
      WantNextFrame(false);
      WakeKeyWaiter();
      state.lookingSince = std::chrono::steady_clock::now();
    } else if (state.redraw) {
      RedrawDisplay();
    }
    state.redraw = false;
  }
  gameThread.join();
  StopWaker();
  WakeThroughSdl(false, 0);
  CancelFrameRequest();
  CloseDisplayWindow();
  RestoreTerminal();
  return status.load();
}

void StopWindowHost() {
  RestoreTerminal();
  SDL_Quit();
}
