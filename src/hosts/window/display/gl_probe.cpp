// Whether the GL that a renderer would draw with is a GPU's, asked in a child process.
#include "hosts/window/display/gl_probe.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "hosts/window/display/software_gl.h"

namespace {

pid_t probeChild = -1;
int probeAnswer = -1;  // the read end of the pipe the child writes the renderer's name to

// In the child: the name the GL driver gives itself, from a context on a hidden window.
[[noreturn]] void AnswerProbe(int answerFile) {
  const int nullDevice = open("/dev/null", O_WRONLY);
  if (nullDevice >= 0) dup2(nullDevice, STDERR_FILENO);
  if (SDL_Init(SDL_INIT_VIDEO) == 0) {
    SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1,
                                          1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    using GetString = const unsigned char* (*)(unsigned int);
    const auto getString = context != nullptr
                               ? reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"))
                               : nullptr;
    constexpr unsigned int glRenderer = 0x1F01;
    const unsigned char* name = getString != nullptr ? getString(glRenderer) : nullptr;
    if (name != nullptr) {
      const std::string text = reinterpret_cast<const char*>(name);
      if (write(answerFile, text.data(), text.size()) < 0) _exit(1);
    }
  }
  // No destructors, no SDL_Quit: the parent's own connection and files are not this one's to close.
  _exit(0);
}

}  // namespace

void KeepGlCacheOff() {
  // Both names: older Mesa reads the second, newer the first.
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
  setenv("MESA_GLSL_CACHE_DISABLE", "true", 0);
}

void StartGlProbe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    AnswerProbe(ends[1]);
  }
  close(ends[1]);
  if (child < 0) {
    close(ends[0]);
    return;
  }
  probeChild = child;
  probeAnswer = ends[0];
}

GlKind TakeGlProbeAnswer(int timeoutMs) {
  if (probeChild < 0) return GlKind::None;
  std::string name;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    struct pollfd answer = {probeAnswer, POLLIN, 0};
    if (left.count() <= 0 || poll(&answer, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[256];
    const ssize_t got = read(probeAnswer, buffer, sizeof buffer);
    if (got <= 0) break;
    name.append(buffer, static_cast<size_t>(got));
  }
  close(probeAnswer);
  kill(probeChild, SIGKILL);  // one that has not answered in time never will
  waitpid(probeChild, nullptr, 0);
  probeChild = -1;
  probeAnswer = -1;
  if (name.empty()) return GlKind::None;
  return NamesSoftwareRasteriser(name) ? GlKind::SoftwareRasteriser : GlKind::Gpu;
}
