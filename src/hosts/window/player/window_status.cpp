// The window's title as its status line. Announcements may come from any thread; an SDL timer
// brings the event loop round when one runs out, so the title never goes stale.
#include "hosts/window/player/window_status.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <mutex>

#include "hosts/window/display/display.h"
#include "hosts/window/host_requests.h"
#include "hosts/window/player/game_pause.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr auto announcementLasts = std::chrono::milliseconds(3000);

// Never destroyed: any thread may announce while the process ends.
std::mutex& statusMutex = *new std::mutex;
std::string& announcement = *new std::string;  // guarded by statusMutex
SteadyClock::time_point announcedAt{};
bool announcementChanged = false;
uint64_t announcementCount = 0;            // every new announcement and every expiry counts one
std::string& standing = *new std::string;  // guarded by statusMutex; its changes count too

// Main thread only: what the title shows, and of which state, so that the event loop's
// every turn costs a comparison only.
std::string shownTitle;
std::string shownLine;
std::string shownAnnouncement;
uint32_t shownWindowId = 0;
uint64_t shownCount = 0;
bool shownPaused = false;

Uint32 WakeWhenOver(Uint32, void*) {
  WakeMainThread();
  return 0;
}

}  // namespace

std::string WindowTitleFor(bool paused, const std::string& message) {
  std::string title = "Bouncetron";
  if (paused) title += " (paused)";
  if (!message.empty()) title += " - " + message;
  return title;
}

void AnnounceInTitle(const std::string& message) {
  {
    const std::lock_guard<std::mutex> lock(statusMutex);
    announcement = message;
    announcedAt = SteadyClock::now();
    announcementChanged = true;
    ++announcementCount;
  }
  WakeMainThread();
}

void SetStandingStatus(const std::string& message) {
  {
    const std::lock_guard<std::mutex> lock(statusMutex);
    if (standing == message) return;
    standing = message;
    ++announcementCount;
  }
  WakeMainThread();
}

void ServeWindowStatus() {
  std::string message;
  uint64_t count = 0;
  {
    const std::lock_guard<std::mutex> lock(statusMutex);
    if (announcementChanged) {
      announcementChanged = false;
      SDL_AddTimer(static_cast<Uint32>(announcementLasts.count()) + 10, WakeWhenOver, nullptr);
    }
    if (!announcement.empty() && SteadyClock::now() - announcedAt >= announcementLasts) {
      announcement.clear();
      ++announcementCount;
    }
    count = announcementCount;
    if (count != shownCount) message = announcement.empty() ? standing : announcement;
  }
  const uint32_t windowId = DisplayWindowId();
  const bool paused = GamePaused();
  if (windowId == shownWindowId && count == shownCount && paused == shownPaused) return;
  if (count == shownCount) message = shownAnnouncement;
  shownWindowId = windowId;
  shownCount = count;
  shownPaused = paused;
  shownAnnouncement = message;
  SDL_Window* window = SDL_GetWindowFromID(windowId);
  if (window == nullptr) {
    shownTitle.clear();
    shownLine.clear();
    return;
  }
  const std::string title = WindowTitleFor(paused, message);
  shownLine = paused ? (message.empty() ? "paused" : "paused - " + message) : message;
  if (title == shownTitle) return;
  SDL_SetWindowTitle(window, title.c_str());
  shownTitle = title;
  // In full screen the line is drawn over the picture: a paused game sends no new frames.
  if (DisplayIsFullscreen()) RedrawDisplay();
}

std::string WindowStatusLine() {
  return shownLine;
}
