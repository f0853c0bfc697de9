// Losing the display while the game runs ends it at once, with one line and status 1.
#include "hosts/window/display/loss.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {

constexpr char lostLine[] = "bouncetron: lost the connection to the display";

BeforeDisplayLossExit beforeExitHook = nullptr;

// SDL shows a message box from a child process of its own, whose connection to the display is
// its own too. A loss there is the game's loss all the same, but told by the game, once: the
// child passes its reason up this pipe and ends without a word.
pid_t gamePid = 0;
int childReportFiles[2] = {-1, -1};
std::atomic<bool> ending{false};

// The X windows the game destroyed itself, the latest few. SDL wakes its event wait through
// a second connection to the server, and the server may take a wake-up sent there before the
// window's destruction on the other only after it: the error it then reports is late news
// of our own closing, not a lost display.
constexpr int closedWindowsKept = 8;
std::atomic<unsigned long> closedWindows[closedWindowsKept];
std::atomic<int> closedWindowCount{0};

bool ClosedByUs(unsigned long xWindow) {
  if (xWindow == 0) return false;
  for (const std::atomic<unsigned long>& closed : closedWindows) {
    if (closed.load() == xWindow) return true;
  }
  return false;
}

void WriteAll(const char* text, size_t length) {
  while (length > 0) {
    const ssize_t written = write(STDERR_FILENO, text, length);
    if (written <= 0) return;
    text += written;
    length -= static_cast<size_t>(written);
  }
}

// reason, when not "", is added to the line in brackets.
[[noreturn]] void EndForLostDisplay(const char* reason) {
  if (getpid() != gamePid) {
    if (childReportFiles[1] >= 0) {
      const ssize_t sent = write(childReportFiles[1], "!", 1) +
                           write(childReportFiles[1], reason, std::strlen(reason));
      (void)sent;
    }
    _exit(1);
  }
  // Two threads may lose their connections at once; the first one ends the process, and the
  // line is written once.
  if (ending.exchange(true)) {
    for (;;) pause();
  }
  if (beforeExitHook != nullptr) beforeExitHook();
  WriteAll(lostLine, sizeof lostLine - 1);
  if (reason[0] != '\0') {
    WriteAll(" (", 2);
    WriteAll(reason, std::strlen(reason));
    WriteAll(")", 1);
  }
  WriteAll("\n", 1);
  _exit(1);
}

// The X library calls this when the server has gone or dropped the connection; it would
// call exit() after it, so it never returns.
int OnXInputOutputError(::Display*) {
  EndForLostDisplay("");
}

// Any other protocol error that reaches here was fatal before too (the library's own handler
// exits on every one): most often the window was destroyed by another client, and SDL's
// next request on it failed.
int OnXError(::Display* xDisplay, XErrorEvent* error) {
  if (error->error_code == BadWindow && ClosedByUs(error->resourceid)) return 0;
  char text[160] = "X error: ";
  const size_t prefix = std::strlen(text);
  XGetErrorText(xDisplay, error->error_code, text + prefix, static_cast<int>(sizeof text - prefix));
  EndForLostDisplay(text);
}

}  // namespace

void InstallDisplayLossHandlers(BeforeDisplayLossExit beforeExit) {
  beforeExitHook = beforeExit;
  gamePid = getpid();
  // SDL's video keeps the handlers it finds, hands errors on to them, and puts them back
  // when it quits, before its connections close and sync: so ours see every error to the
  // end. Installed later they would be replaced by the library's exiting ones at quit.
  XSetIOErrorHandler(OnXInputOutputError);
  XSetErrorHandler(OnXError);
}

void NoteWindowClosing(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  const int slot = closedWindowCount.fetch_add(1) % closedWindowsKept;
  closedWindows[slot].store(info.info.x11.window);
}

void WatchChildDisplayLoss() {
  if (childReportFiles[0] >= 0) return;
  if (pipe2(childReportFiles, O_CLOEXEC | O_NONBLOCK) != 0) childReportFiles[0] = -1;
}

void EndIfChildLostDisplay() {
  if (childReportFiles[0] < 0) return;
  char reason[200] = {};
  const ssize_t got = read(childReportFiles[0], reason, sizeof reason - 1);
  close(childReportFiles[0]);
  close(childReportFiles[1]);
  childReportFiles[0] = childReportFiles[1] = -1;
  if (got > 0) EndForLostDisplay(reason + 1);
}
