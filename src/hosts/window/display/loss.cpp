// Losing the display while the game runs ends it at once, with one line and status 1.
#include "hosts/window/display/loss.h"

#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr char lostLine[] = "bouncetron: lost the connection to the display";

BeforeDisplayLossExit beforeExitHook = nullptr;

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

// Any protocol error that reaches here was fatal before too (the library's own handler
// exits on every one): most often the window was destroyed by another client, and SDL's
// next request on it failed.
int OnXError(::Display* xDisplay, XErrorEvent* error) {
  char text[160] = "X error: ";
  const size_t prefix = std::strlen(text);
  XGetErrorText(xDisplay, error->error_code, text + prefix, static_cast<int>(sizeof text - prefix));
  EndForLostDisplay(text);
}

}  // namespace

void InstallDisplayLossHandlers(BeforeDisplayLossExit beforeExit) {
  beforeExitHook = beforeExit;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  // SDL installs its own error handler when video starts, which hands on to the library's
  // exiting one; these replace both.
  XSetIOErrorHandler(OnXInputOutputError);
  XSetErrorHandler(OnXError);
}
