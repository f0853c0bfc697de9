// Standard error pointed at /dev/null for a while, and back.
#include "hosts/window/quiet_stderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

int SilenceStderr() {
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int nullDevice = open("/dev/null", O_WRONLY);
  if (nullDevice >= 0) {
    dup2(nullDevice, STDERR_FILENO);
    close(nullDevice);
  }
  return saved;
}

void RestoreStderr(int saved) {
  if (saved < 0) return;
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
}
