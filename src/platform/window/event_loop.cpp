// The main thread of the window host: SDL's events, the window's life and its presents,
// while the game runs on a thread of its own and never waits for any of it.
#include <SDL2/SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/window/display.h"
#include "platform/window/frame_handover.h"
#include "platform/window/key_map.h"
#include "platform/window/key_queue.h"
#include "platform/window/terminal.h"
#include "platform/window/window_host.h"

namespace {

std::atomic<uint32_t> requestEventType{0};
std::mutex textBoxMutex;
std::string textBoxText;  // guarded by textBoxMutex

// Closing the window, or being told to stop, ends the game where it stands.
[[noreturn]] void EndAtOnce() {
  RestoreTerminal();
  std::fflush(stdout);
  _exit(0);
}

void OnStopSignal(int signalNumber) {
  RestoreTerminal();
  if (signalNumber == SIGTERM) _exit(0);
  // Any other stop keeps its usual meaning once the terminal is back.
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

void InstallStopSignals() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    sigaction(signalNumber, &action, nullptr);
  }
}

// Offscreen and dummy drivers show nothing; SDL falls back to them silently, so they are
// accepted only when asked for by name.
bool VideoDriverShowsAnything() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return asked != nullptr && std::strstr(asked, driver) != nullptr;
}

void OpenWindowOrEnd() {
  std::string error;
  if (!OpenDisplayWindow(error)) {
    std::fprintf(stderr, "bouncetron: %s\n", error.c_str());
    RestoreTerminal();
    _exit(1);
  }
  WantNextFrame(true);
  WakeKeyWaiter();
}

void ShowTextBox() {
  std::string text;
  {
    const std::lock_guard<std::mutex> lock(textBoxMutex);
    text = textBoxText;
  }
  if (text.empty()) text = " ";
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Bouncetron", text.c_str(), nullptr);
  // Whether the box was closed or could not be shown at all, the wait is over.
  QueueKey("\r");
}

void HandleKeyDown(const SDL_KeyboardEvent& press) {
  const KeyDownResult result = TranslateKeyDown(press.keysym.sym, press.keysym.mod);
  switch (result.meaning) {
    case KeyDownMeaning::Key:
      QueueKey(result.key);
      break;
    case KeyDownMeaning::ToggleFullscreen:
      if (press.repeat == 0) ToggleDisplayFullscreen();
      break;
    case KeyDownMeaning::Nothing:
      break;
  }
}

struct LoopState {
  bool frameReady = false;
  bool redraw = false;
  bool gameEnded = false;
};

void HandleRequest(HostRequest request, LoopState& state) {
  switch (request) {
    case HostRequest::FrameReady:
      state.frameReady = true;
      break;
    case HostRequest::OpenWindow:
      OpenWindowOrEnd();
      break;
    case HostRequest::CloseWindow:
      CancelFrameRequest();
      CloseDisplayWindow();
      break;
    case HostRequest::ShowTextBox:
      ShowTextBox();
      break;
    case HostRequest::GameEnded:
      state.gameEnded = true;
      break;
  }
}

void HandleEvent(const SDL_Event& event, LoopState& state) {
  switch (event.type) {
    case SDL_QUIT:
      EndAtOnce();
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) EndAtOnce();
      state.redraw = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      state.redraw = true;
      break;
    case SDL_KEYDOWN:
      HandleKeyDown(event.key);
      break;
    case SDL_TEXTINPUT:
      for (const std::string& key : KeysFromTextInput(event.text.text)) QueueKey(key);
      break;
    default:
      if (event.type == requestEventType.load()) {
        HandleRequest(static_cast<HostRequest>(event.user.code), state);
      }
      break;
  }
}

}  // namespace

bool StartWindowHost(std::string& error) {
  InstallStopSignals();
  // The game's own handlers restore the terminal; SDL's would only post a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Probing for a display makes some libraries print their own complaints; the one line
  // the player needs comes from here.
  std::fflush(stderr);
  const int savedStderr = dup(STDERR_FILENO);
  const int nullDevice = open("/dev/null", O_WRONLY);
  if (nullDevice >= 0) dup2(nullDevice, STDERR_FILENO);
  const int initResult = SDL_Init(SDL_INIT_VIDEO);
  if (savedStderr >= 0) dup2(savedStderr, STDERR_FILENO);
  if (savedStderr >= 0) close(savedStderr);
  if (nullDevice >= 0) close(nullDevice);
  if (initResult != 0) {
    error = std::string("no display to open the game window on (") + SDL_GetError() + ")";
    return false;
  }
  if (!VideoDriverShowsAnything()) {
    error = "no display to open the game window on (is DISPLAY or WAYLAND_DISPLAY set?)";
    SDL_Quit();
    return false;
  }
  requestEventType.store(SDL_RegisterEvents(1));
  PrepareGameSeam();
  return true;
}

void PostHostRequest(HostRequest request) {
  SDL_Event event;
  SDL_zero(event);
  event.type = requestEventType.load();
  event.user.code = static_cast<int>(request);
  SDL_PushEvent(&event);
}

void PostTextBoxRequest(const std::string& text) {
  {
    const std::lock_guard<std::mutex> lock(textBoxMutex);
    textBoxText = text;
  }
  PostHostRequest(HostRequest::ShowTextBox);
}

int RunWindowHost(int (*game)()) {
  std::atomic<int> status{0};
  std::thread gameThread([game, &status] {
    status.store(game());
    PostHostRequest(HostRequest::GameEnded);
  });
  LoopState state;
  static HandedFrame frame;
  while (!state.gameEnded) {
    SDL_Event event;
    if (SDL_WaitEvent(&event) == 0) continue;
    do {
      HandleEvent(event, state);
    } while (!state.gameEnded && SDL_PollEvent(&event) != 0);
    if (state.gameEnded) break;
    if (state.frameReady && DisplayWindowIsOpen()) {
      ReadHandedFrame(frame);
      ShowFrame(frame);
      WantNextFrame(false);
      WakeKeyWaiter();
    } else if (state.redraw) {
      RedrawDisplay();
    }
    state.frameReady = false;
    state.redraw = false;
  }
  gameThread.join();
  CancelFrameRequest();
  CloseDisplayWindow();
  RestoreTerminal();
  return status.load();
}

void StopWindowHost() {
  RestoreTerminal();
  SDL_Quit();
}
