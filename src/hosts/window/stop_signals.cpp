// The stop signals' handler and the program's immediate ends.
#include "hosts/window/stop_signals.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "hosts/window/child_processes.h"
#include "hosts/window/net/net_play.h"
#include "hosts/window/player/recording.h"
#include "hosts/window/terminal.h"

namespace {

void OnStopSignal(int signalNumber) {
  EndChildProcesses();
  RestoreTerminal();
  if (signalNumber == SIGTERM) _exit(0);
  // Any other stop keeps its usual meaning once the terminal is back.
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

}  // namespace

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

void EndAtOnce() {
  FinishRecordings();
  StopNetPlay();
  EndChildProcesses();
  RestoreTerminal();
  std::fflush(stdout);
  _exit(0);
}

void PrepareForLostDisplay() {
  EndChildProcesses();
  RestoreTerminal();
}
