// The stop signals' handler and the program's immediate ends.
#include "hosts/window/stop_signals.h"

#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#include "hosts/window/child_processes.h"
#include "hosts/window/net/net_play.h"
#include "hosts/window/player/recording.h"
#include "hosts/window/player/settings_keeping.h"
#include "hosts/window/terminal.h"

namespace {

// Set once a recording has been asked for: the signal is then handed to the finisher, which
// ends the program once the recording's files are whole. A second signal ends it at once.
std::atomic<bool> finisherReady{false};
std::atomic<int> signalToFinish{0};
sem_t finishAsked;

[[noreturn]] void EndForSignal(int signalNumber) {
  EndChildProcesses();
  RestoreTerminal();
  if (signalNumber == SIGTERM) _exit(0);
  // Any other stop keeps its usual meaning once the terminal is back.
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
  _exit(128 + signalNumber);
}

void OnStopSignal(int signalNumber) {
  int none = 0;
  if (finisherReady.load() && signalToFinish.compare_exchange_strong(none, signalNumber)) {
    sem_post(&finishAsked);  // async-signal-safe, where waking a thread any other way is not
    return;
  }
  EndForSignal(signalNumber);
}

void RunFinisher() {
  while (sem_wait(&finishAsked) != 0) {
  }
  FinishRecordings();
  EndForSignal(signalToFinish.load());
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
  // So does a file-size limit: a recording that reaches it ends with what fitted, the game
  // goes on.
  std::signal(SIGXFSZ, SIG_IGN);
}

void FinishRecordingsOnStopSignals() {
  if (finisherReady.load()) return;
  sem_init(&finishAsked, 0, 0);
  std::thread(RunFinisher).detach();
  finisherReady.store(true);
}

void EndAtOnce() {
  FinishRecordings();
  ServeSettingsKeeping(true);
  StopNetPlay();
  EndChildProcesses();
  RestoreTerminal();
  std::fflush(stdout);
  _exit(0);
}

void PrepareForLostDisplay() {
  FinishRecordings();
  EndChildProcesses();
  RestoreTerminal();
}
