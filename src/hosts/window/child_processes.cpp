// The main thread's children, read from /proc and ended one by one.
#include "hosts/window/child_processes.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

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
