// Feeds arbitrary bytes to the song loader as a song file, then steps the sequencer a few
// thousand times on a moving clock: nothing may read or write outside the song's storage.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "hosts/replay/replay_host.h"
#include "music/sequencer.h"
#include "music/song.h"

namespace {
void NeverEnds() {}

std::string songPath;

// A long run starts many processes; each takes its scratch file with it.
void RemoveSongFile() {
  std::remove(songPath.c_str());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool named = [] {
    songPath = std::filesystem::temp_directory_path() /
               ("bouncetron-fuzz-song-" + std::to_string(getpid()) + ".zvr");
    std::atexit(RemoveSongFile);
    return true;
  }();
  (void)named;
  const std::string& path = songPath;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);

  ReplayOptions options;
  options.echoTextToStdout = false;
  options.onScriptEnd = NeverEnds;
  options.costs = ReplayCosts{0, 0, 0, 0};
  options.startSecondsSinceMidnight = 0.0;
  ReplayBegin(options, {});
  currentSong = Song{};
  LoadSong(path);
  for (int call = 0; call < 3000; ++call) {
    MusicTick();
    ReplayAdvanceNanoseconds(2000000);
    if (call % 500 == 0) ReplayClearFmWrites();
  }
  RewindSong();
  return 0;
}
