// Playing a song: MusicTick every interval on a virtual clock kept level with the real one,
// each write rendered at its own sample, a tenth of a second queued ahead of the device.
#include "song_player.h"

#include <SDL.h>
#include <sys/select.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "fm/emulator.h"
#include "fm/vgm_writer.h"
#include "hosts/replay/replay_host.h"
#include "hosts/window/quiet_stderr.h"
#include "music/sequencer.h"
#include "music/song.h"
#include "song_runner.h"

namespace {

// The lead is added to the time of every write alike, so the spacing between writes is kept while
// a loop pass that comes up to about this much late still finds sound in the queue.
constexpr int queuedAheadFrames = fmSampleRate / 10;

// Polls with a zero timeout, so the playing loop never waits here. One byte is taken per call:
// text typed before Enter uses up a pass for each character. End of input or a failed read counts
// as Enter.
bool EnterPressed() {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(STDIN_FILENO, &readable);
  timeval noWait{0, 0};
  if (select(STDIN_FILENO + 1, &readable, nullptr, nullptr, &noWait) <= 0) return false;
  char ch = 0;
  return read(STDIN_FILENO, &ch, 1) <= 0 || ch == '\n';
}

struct Renderer {
  FmEmulator* emulator = nullptr;
  SDL_AudioDeviceID device = 0;
  int64_t renderedFrames = 0;
  std::vector<int16_t> frames;

  void RenderUpTo(int64_t timeNs) {
    // Counted from time zero rather than added up step by step, so rounding cannot build up: at
    // half a second this is half of fmSampleRate plus the tenth queued ahead.
    const int64_t due = timeNs * fmSampleRate / 1000000000 + queuedAheadFrames;
    if (due <= renderedFrames) return;
    const int count = static_cast<int>(due - renderedFrames);
    // Two samples a frame, left and right, matching wanted.channels.
    frames.resize(static_cast<size_t>(count) * 2);
    FmEmulatorRender(emulator, frames.data(), count);
    SDL_QueueAudio(device, frames.data(), static_cast<Uint32>(frames.size() * sizeof(int16_t)));
    renderedFrames = due;
  }
  void Apply(const std::vector<FmRegisterWrite>& writes) {
    for (const FmRegisterWrite& write : writes) {
      // The sound before the write must be rendered with the old registers, so rendering comes
      // first. Writes sharing one time render nothing between them.
      RenderUpTo(write.timeNs);
      FmEmulatorWrite(emulator, write.reg, write.value);
    }
  }
};

}  // namespace

bool PlaySongUntilEnter(const std::string& path, int64_t intervalNs, std::string& error) {
  const int16_t result = BeginSongRun(path);
  if (result != SongLoaded) {
    error = path + ": " + SongResultName(result);
    return false;
  }
  // The sound libraries print complaints of their own while they look for a device; the one
  // line the player needs is ours.
  const int savedStderr = SilenceStderr();
  if (SDL_Init(SDL_INIT_AUDIO) != 0) {
    RestoreStderr(savedStderr);
    error = std::string("no sound: ") + SDL_GetError();
    return false;
  }
  // The zeroed callback is what lets SDL_QueueAudio feed the device.
  SDL_AudioSpec wanted{};
  wanted.freq = fmSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = 1024;
  Renderer renderer;
  renderer.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  RestoreStderr(savedStderr);
  if (renderer.device == 0) {
    error = std::string("no sound: ") + SDL_GetError();
    SDL_Quit();
    return false;
  }
  renderer.emulator = CreateFmEmulator(fmSampleRate);
  // The load's own writes must reach the chip now, since the first pass clears the log.
  renderer.Apply(ReplayFmWrites());
  SDL_PauseAudioDevice(renderer.device, 0);
  const auto start = std::chrono::steady_clock::now();
  while (!EnterPressed()) {
    const int64_t realNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now() - start)
                               .count();
    // The clock only moves forward, and by the whole time passed: a pass that took 13 ms moves it
    // 13 ms, with one MusicTick.
    if (realNs > ReplayNowNanoseconds()) ReplayAdvanceNanoseconds(realNs - ReplayNowNanoseconds());
    ReplayClearFmWrites();
    MusicTick();
    renderer.Apply(ReplayFmWrites());
    // A tick without writes must still queue sound, or held notes would run dry.
    renderer.RenderUpTo(ReplayNowNanoseconds());
    std::this_thread::sleep_for(std::chrono::nanoseconds(intervalNs));
  }
  SDL_CloseAudioDevice(renderer.device);
  DestroyFmEmulator(renderer.emulator);
  SDL_Quit();
  return true;
}
