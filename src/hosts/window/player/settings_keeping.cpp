// Keeps the player's window-key changes in the settings file: compared with what the run
// started with, written whole once they settle, never during a recording, and given up for
// the run with one line when the file cannot be written.
#include "hosts/window/player/settings_keeping.h"

#include <SDL2/SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "hosts/window/audio/player_sound.h"
#include "hosts/window/display/display.h"
#include "hosts/window/player/recording.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// A volume key held down turns the volume many times a second; the file is written once the
// player has let it be this long.
constexpr auto settleFor = std::chrono::milliseconds(500);
constexpr int smallestKeptWidth = 320;
constexpr int smallestKeptHeight = 240;

struct KeptState {
  int volumePercent = 100;
  bool muted = false;
  bool fullscreen = false;
  int windowWidth = 0;  // a size the window was resized to, 0 while it was not
  int windowHeight = 0;
  PictureFilter filter = PictureFilter::Crisp;
  bool operator==(const KeptState&) const = default;
};

struct Keeping {
  bool writable = false;  // false: no home, a faulty file, or a write that failed
  bool faulty = false;
  bool toldNotKept = false;
  std::string path;
  std::string text;   // what the file holds now
  KeptState written;  // what the file holds now, as far as these settings go
  KeptState seen;
  SteadyClock::time_point seenSince{};
  bool fullscreenNow = false;
  int baseWidth = 0;  // the window's size before the player resized it; 0 not yet known
  int baseHeight = 0;
  int resizedWidth = 0;
  int resizedHeight = 0;
};

Keeping keeping;

KeptState Now() {
  if (DisplayWindowIsOpen()) keeping.fullscreenNow = DisplayIsFullscreen();
  return {SoundVolume(),         SoundMuted(),
          keeping.fullscreenNow, keeping.resizedWidth,
          keeping.resizedHeight, DisplayWindowIsOpen() ? DisplayFilter() : keeping.written.filter};
}

std::string YesNo(bool value) {
  return value ? "yes" : "no";
}

std::vector<SettingChange> ChangesFrom(const KeptState& was, const KeptState& now) {
  std::vector<SettingChange> changes;
  if (now.volumePercent != was.volumePercent) {
    changes.push_back({"volume", std::to_string(now.volumePercent), {}});
  }
  if (now.muted != was.muted) changes.push_back({"mute", YesNo(now.muted), {}});
  if (now.fullscreen != was.fullscreen) {
    changes.push_back({"fullscreen", YesNo(now.fullscreen), {}});
  }
  if (now.windowWidth != was.windowWidth || now.windowHeight != was.windowHeight) {
    changes.push_back({"window-size",
                       std::to_string(now.windowWidth) + "x" + std::to_string(now.windowHeight),
                       {"window-scale"}});
  }
  if (now.filter != was.filter) changes.push_back({"filter", PictureFilterName(now.filter), {}});
  return changes;
}

}  // namespace

void StartSettingsKeeping(const SettingsFile& file, const PlayerOptions& started, bool faulty) {
  keeping = Keeping{};
  keeping.path = file.path;
  keeping.text = file.text;
  keeping.faulty = faulty;
  keeping.writable = !file.path.empty() && !faulty;
  keeping.written = {started.volumePercent, started.muted, started.fullscreen, 0, 0,
                     started.filter};
  keeping.seen = keeping.written;
  keeping.fullscreenNow = started.fullscreen;
}

bool ForgetSettingsFile(const std::string& path, std::string& error) {
  if (path.empty() || unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  error = "cannot remove " + path + ": " + std::strerror(errno);
  return false;
}

void NoteWindowOpened() {
  SDL_Window* window = SDL_GetWindowFromID(DisplayWindowId());
  if (window == nullptr || DisplayIsFullscreen()) return;
  SDL_GetWindowSize(window, &keeping.baseWidth, &keeping.baseHeight);
}

void NoteWindowResized(int width, int height, bool fullscreen) {
  if (fullscreen) return;
  // Opened in full screen, the window's first size of its own is where it starts from.
  if (keeping.baseWidth == 0) {
    keeping.baseWidth = width;
    keeping.baseHeight = height;
    return;
  }
  if (width == keeping.baseWidth && height == keeping.baseHeight && keeping.resizedWidth == 0) {
    return;
  }
  keeping.resizedWidth = std::max(width, smallestKeptWidth);
  keeping.resizedHeight = std::max(height, smallestKeptHeight);
}

void ServeSettingsKeeping(bool atExit) {
  if (keeping.path.empty()) return;
  const KeptState now = Now();
  const SteadyClock::time_point at = SteadyClock::now();
  if (!(now == keeping.seen)) {
    keeping.seen = now;
    keeping.seenSince = at;
  }
  if (now == keeping.written) return;
  if (!atExit && (at - keeping.seenSince < settleFor || RecordingWanted())) return;
  if (!keeping.writable) {
    if (keeping.faulty && !keeping.toldNotKept) {
      std::fprintf(stderr,
                   "bouncetron: %s has a fault, so it is left as it is and this run's "
                   "changes are not kept\n",
                   keeping.path.c_str());
      keeping.toldNotKept = true;
    }
    return;
  }
  const std::vector<SettingChange> changes = ChangesFrom(keeping.written, now);
  std::string text = keeping.text;
  if (text.empty()) text = "# Bouncetron's settings: see bouncetron(6), FILES.\n";
  text = TextWithChanges(text, changes);
  std::string error;
  if (text != keeping.text && !WriteSettingsFile(keeping.path, text, error)) {
    std::fprintf(stderr, "bouncetron: %s, so the settings are not kept\n", error.c_str());
    keeping.writable = false;
    return;
  }
  keeping.text = text;
  keeping.written = now;
}

int SettingsDueMs() {
  if (keeping.path.empty() || keeping.seen == keeping.written || RecordingWanted()) return -1;
  if (!keeping.writable && (!keeping.faulty || keeping.toldNotKept)) return -1;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      keeping.seenSince + settleFor - SteadyClock::now());
  return std::max(1, static_cast<int>(left.count()) + 1);
}
