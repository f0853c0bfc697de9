// Test support: runs the game on the headless host in a scratch folder of its own.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hosts/replay/replay_host.h"
#include "shell/program.h"
#include "support/scratch_folder.h"

inline void FailOnStarvedKeyWait() {
  std::fprintf(stderr, "the game waited for a key that the test never queued\n");
  std::abort();
}

inline void BeginHeadless(ReplayCosts costs = {}) {
  ReplayOptions options;
  options.costs = costs;
  ReplayBeginProgram(FailOnStarvedKeyWait, options);
}

inline void QueueKeys(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) ReplayQueueKey(key);
}

// A scratch folder that the test works in; the previous current directory comes back after.
struct ScratchFolder {
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::path path;
  ScratchFolder() {
    path = MakeScratchFolder("bouncetron-test");
    std::filesystem::current_path(path);
  }
  ~ScratchFolder() {
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(path);
  }
  void Write(const std::string& name, const std::vector<unsigned char>& bytes) const {
    std::ofstream out(path / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  // A font in which every printable character is a solid block, so that every text shows.
  void WriteBlockFont() const {
    std::vector<unsigned char> font(10368, 0);
    for (int code = 32; code < 127; ++code) {
      for (int i = 0; i < 81; ++i) font[81 * code - 82 + i] = 1;
    }
    Write("basefont.dat", font);
  }
};
