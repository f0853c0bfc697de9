// The text screen of the window host: the terminal the game was started from.
#include "hosts/window/terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

namespace {
struct termios savedSettings;
volatile std::sig_atomic_t rawModeActive = 0;
}  // namespace

bool TerminalIsInteractive() {
  // Reading or setting a terminal from the background stops the process, so a game started
  // with & must treat its terminal as absent.
  return isatty(STDIN_FILENO) == 1 && tcgetpgrp(STDIN_FILENO) == getpgrp();
}

void EnterTerminalRawMode() {
  if (rawModeActive || !TerminalIsInteractive()) return;
  if (tcgetattr(STDIN_FILENO, &savedSettings) != 0) return;
  struct termios raw = savedSettings;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IXON);
  // VMIN 0 and VTIME 0 make reads return at once, without putting the shared file
  // description into non-blocking mode behind the shell's back.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) rawModeActive = 1;
}

void RestoreTerminal() {
  if (!rawModeActive) return;
  tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings);
  rawModeActive = 0;
}

std::string ReadTerminalBytes() {
  std::string bytes;
  if (!rawModeActive) return bytes;
  char buffer[64];
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
    if (static_cast<size_t>(got) < sizeof buffer) break;
  }
  return bytes;
}

void WaitForTerminalInput(int timeoutMs) {
  struct pollfd input = {STDIN_FILENO, POLLIN, 0};
  poll(&input, 1, timeoutMs);
}
