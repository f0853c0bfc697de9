// The main thread of the window host: SDL's events, the window's life and its presents,
// while the game runs on a thread of its own and never waits for any of it.
#include "hosts/window/window_host.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "hosts/window/display/display.h"
#include "hosts/window/display/frame_handover.h"
#include "hosts/window/display/gl_probe.h"
#include "hosts/window/display/loss.h"
#include "hosts/window/display/pointer.h"
#include "hosts/window/display/window_icon.h"
#include "hosts/window/host_requests.h"
#include "hosts/window/host_seam.h"
#include "hosts/window/input/controllers.h"
#include "hosts/window/input/key_map.h"
#include "hosts/window/input/key_queue.h"
#include "hosts/window/player/game_pause.h"
#include "hosts/window/player/recording.h"
#include "hosts/window/player/window_keys.h"
#include "hosts/window/player/window_status.h"
#include "hosts/window/terminal.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// After a frame (or a key) the display looks for the next one itself for this long, waking
// every millisecond, so that a running rally never has to wake it; then it sleeps.
constexpr auto lookForFramesFor = std::chrono::milliseconds(50);
// With no window there is nothing to do but wait for the game's requests.
constexpr int noWindowWaitMs = 100;

uint32_t wakeEventType = 0;

// The screen as the window last showed it, for the screenshot key.
HandedFrame shownFrame;
bool frameShown = false;

struct LoopState {
  bool redraw = false;
  bool gameEnded = false;
  SteadyClock::time_point lookingSince{};
};

// SDL shows a message box from a child process of the main thread; a program ending while
// it is up must take the box with it. Only what a signal handler may call is used here.
void EndChildProcesses() {
  char path[64] = "/proc/self/task/";
  char number[24];
  int length = 0;
  for (long pid = getpid(); pid > 0; pid /= 10)
    number[length++] = static_cast<char>('0' + pid % 10);
  size_t at = std::strlen(path);
  while (length > 0) path[at++] = number[--length];
  std::memcpy(path + at, "/children", sizeof "/children");
  const int file = open(path, O_RDONLY);
  if (file < 0) return;
  char text[512];
  const ssize_t got = read(file, text, sizeof text - 1);
  close(file);
  long child = 0;
  for (ssize_t i = 0; i < got; ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      child = child * 10 + (text[i] - '0');
    } else {
      if (child > 0) kill(static_cast<pid_t>(child), SIGTERM);
      child = 0;
    }
  }
}

// Closing the window, or being told to stop, ends the game where it stands.
[[noreturn]] void EndAtOnce() {
  FinishRecordings();
  EndChildProcesses();
  RestoreTerminal();
  std::fflush(stdout);
  _exit(0);
}

void OnStopSignal(int signalNumber) {
  EndChildProcesses();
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
  // A closed pipe on stdout, or a display server gone, shows as a failed write: the game
  // carries on, or ends through the display's own handlers, never by this signal.
  std::signal(SIGPIPE, SIG_IGN);
}

void PrepareForLostDisplay() {
  EndChildProcesses();
  RestoreTerminal();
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

// Probing for a display makes some libraries print complaints of their own; the one line
// the player needs comes from StartWindowHost.
int InitVideoQuietly() {
  std::fflush(stderr);
  const int savedStderr = dup(STDERR_FILENO);
  const int nullDevice = open("/dev/null", O_WRONLY);
  if (nullDevice >= 0) dup2(nullDevice, STDERR_FILENO);
  const int result = SDL_Init(SDL_INIT_VIDEO);
  if (savedStderr >= 0) {
    dup2(savedStderr, STDERR_FILENO);
    close(savedStderr);
  }
  if (nullDevice >= 0) close(nullDevice);
  return result;
}

void OpenWindowOrEnd(LoopState& state) {
  std::string error;
  if (!OpenDisplayWindow(error)) {
    std::fprintf(stderr, "bouncetron: %s\n", error.c_str());
    RestoreTerminal();
    _exit(1);
  }
  ResetPointer();
  WakeThroughSdl(true, wakeEventType);
  WantNextFrame(true);
  WakeKeyWaiter();
  state.lookingSince = SteadyClock::now();
}

void ShowTextBox(const std::string& text) {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Bouncetron",
                           text.empty() ? " " : text.c_str(), nullptr);
  // Whether the box was closed or could not be shown at all, the wait is over.
  QueueKey("\r");
}

void HandleRequest(HostRequest request, const std::string& text, LoopState& state) {
  switch (request) {
    case HostRequest::OpenWindow:
      OpenWindowOrEnd(state);
      break;
    case HostRequest::CloseWindow:
      // Without a window nothing could let a pause go.
      ClearPauses();
      frameShown = false;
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

void HandleKeyDown(const SDL_KeyboardEvent& press) {
  const KeyDownResult result = TranslateKeyDown(press.keysym.sym, press.keysym.mod);
  switch (result.meaning) {
    case KeyDownMeaning::Key:
      if (GameTakesKeys()) QueueKey(result.key);
      break;
    case KeyDownMeaning::Nothing:
      break;
    case KeyDownMeaning::VolumeDown:
    case KeyDownMeaning::VolumeUp:
      // Held down, the volume keys go on turning.
      RunWindowKey(result.meaning, frameShown ? &shownFrame : nullptr);
      break;
    default:
      if (press.repeat == 0) RunWindowKey(result.meaning, frameShown ? &shownFrame : nullptr);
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
      state.redraw = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      state.redraw = true;
      break;
    case SDL_KEYDOWN:
      HandleKeyDown(event.key);
      state.lookingSince = SteadyClock::now();  // the game will likely answer with a frame
      break;
    case SDL_TEXTINPUT:
      if (GameTakesKeys()) {
        for (const std::string& key : KeysFromTextInput(event.text.text)) QueueKey(key);
      }
      state.lookingSince = SteadyClock::now();
      break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERAXISMOTION:
      HandleControllerEvent(event);
      state.lookingSince = SteadyClock::now();
      break;
    default:
      break;
  }
}

// Waits for SDL's events with the window open: briefly while frames may be coming, else
// until an event, a request or a frame signal arrives, or the pointer is due to hide.
void WaitForWindowEvents(LoopState& state) {
  SDL_Event event;
  int got = 0;
  const int pointerDueMs = UpdatePointer(DisplayIsFullscreen());
  if (SteadyClock::now() - state.lookingSince < lookForFramesFor) {
    got = SDL_WaitEventTimeout(&event, 1);
  } else if (SleepUntilFrameReady()) {
    got = pointerDueMs < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, pointerDueMs);
    StopSleepingForFrames();
    if (got != 0) state.lookingSince = SteadyClock::now();
  }
  while (got != 0) {
    HandleEvent(event, state);
    got = SDL_PollEvent(&event);
  }
}

// Why no display could be had, from what the environment names: nothing at all, or a
// display that nobody serves.
std::string NoDisplayReason(const char* sdlError) {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool xNamed = x != nullptr && x[0] != '\0';
  const bool waylandNamed = wayland != nullptr && wayland[0] != '\0';
  std::string reason;
  if (xNamed) reason = std::string("DISPLAY is ") + x + ", but no X server answers there";
  if (waylandNamed) {
    if (!reason.empty()) reason += "; ";
    reason +=
        std::string("WAYLAND_DISPLAY is ") + wayland + ", but no Wayland compositor answers there";
  }
  if (reason.empty()) reason = "neither DISPLAY nor WAYLAND_DISPLAY names a display";
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver != nullptr && driver[0] != '\0' && sdlError != nullptr && sdlError[0] != '\0') {
    reason += std::string("; SDL_VIDEODRIVER is ") + driver + ": " + sdlError;
  }
  return "no display to open the game window on (" + reason + ")";
}

}  // namespace

bool StartWindowHost(std::string& error) {
  InstallStopSignals();
  // The game's own handlers restore the terminal; SDL's would only post a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A renderer asked for by name is used without asking GL what it is.
  const char* renderer = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (renderer == nullptr || renderer[0] == '\0') StartGlProbe();
  InstallDisplayLossHandlers(PrepareForLostDisplay);
  if (InitVideoQuietly() != 0) {
    error = NoDisplayReason(SDL_GetError());
    return false;
  }
  if (!VideoDriverShowsAnything()) {
    error = NoDisplayReason(nullptr);
    SDL_Quit();
    return false;
  }
  wakeEventType = SDL_RegisterEvents(1);
  PrepareWindowIcon();
  StartControllers();
  PrepareGameSeam();
  return true;
}

int RunWindowHost(int (*game)()) {
  StartFrameWaker();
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
    if (DisplayWindowIsOpen() && TakeHandedFrame(shownFrame)) {
      frameShown = true;
      ShowFrame(shownFrame, state.redraw);
      WantNextFrame(false);
      WakeKeyWaiter();
      state.lookingSince = SteadyClock::now();
    } else if (state.redraw) {
      RedrawDisplay();
    }
    state.redraw = false;
  }
  gameThread.join();
  StopFrameWaker();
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
