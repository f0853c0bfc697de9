// The bouncetron program: the game in an SDL2 window, its sound on the audio device when
// there is one, its text screen on the terminal it was started from.
#include <cstdio>
#include <string>

#include "platform/window/audio_out.h"
#include "platform/window/window_host.h"
#include "shell/program.h"

int main() {
  std::string error;
  if (!StartWindowHost(error)) {
    std::fprintf(stderr, "bouncetron: %s\n", error.c_str());
    return 1;
  }
  // Without a sound device the game simply runs silent.
  StartAudioOutput();
  const int status = RunWindowHost(RunProgram);
  StopAudioOutput();
  StopWindowHost();
  return status;
}
